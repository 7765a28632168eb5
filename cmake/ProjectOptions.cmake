# Build options shared by every target of the project: Qt hygiene, optional
# sanitizers and library assertions. Nothing here touches CMAKE_CXX_FLAGS.
option(MORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MORVANE_FUZZ "Build the libFuzzer targets (clang; the libraries get fuzzer coverage and sanitizers)" OFF)
option(MORVANE_HARDENED_ASSERTS "Keep Q_ASSERT and libstdc++ assertions in every build type" OFF)

# Qt hygiene alone, for the build-time tools, which are never sanitized.
add_library(morvane_hygiene INTERFACE)
target_compile_definitions(morvane_hygiene INTERFACE
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_TO_ASCII
    QT_RESTRICTED_CAST_FROM_ASCII
    QT_USE_QSTRINGBUILDER
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x050F00)

add_library(morvane_options INTERFACE)
target_link_libraries(morvane_options INTERFACE morvane_hygiene)

if(MORVANE_HARDENED_ASSERTS)
    target_compile_definitions(morvane_options INTERFACE QT_FORCE_ASSERTS _GLIBCXX_ASSERTIONS)
endif()

if(MORVANE_SANITIZE)
    target_compile_options(morvane_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(morvane_options INTERFACE -fsanitize=address,undefined)
endif()

if(MORVANE_FUZZ)
    target_compile_options(morvane_options INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(morvane_options INTERFACE -fsanitize=address,undefined)
endif()

# Links the project's common options and warnings into a target.
function(morvane_target_defaults target)
    target_link_libraries(${target} PRIVATE morvane_options morvane_warnings)
endfunction()

# The same for a tool that runs during the build.
function(morvane_build_tool_defaults target)
    target_link_libraries(${target} PRIVATE morvane_hygiene morvane_warnings)
endfunction()
