# Warnings for the project's own code, carried by one interface target that
# every target links. Third-party headers come in as SYSTEM and stay quiet.
add_library(morvane_warnings INTERFACE)
target_compile_options(morvane_warnings INTERFACE
    -Wall
    -Wextra
    -Wpedantic
    -Wshadow               # a local hiding a member is a classic slip in settings code
    -Wnon-virtual-dtor     # interfaces deleted through a base pointer
    -Wold-style-cast       # casts should say what they do
    -Woverloaded-virtual   # an override with the wrong signature hides instead of overriding
    -Wcast-align
    -Wnull-dereference
    -Wdouble-promotion     # float silently widened in numeric code
    -Wformat=2
    -Wimplicit-fallthrough)
