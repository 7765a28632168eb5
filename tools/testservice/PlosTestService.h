// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestCorpus.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testservice {

// What the search endpoint does wrong, on request.
enum class SearchFailure {
    None,
    NotJson,     // status 200, an HTML body
    MissingDocs, // a "response" without "docs"
    NoResponse,  // a JSON object without "response"
    Refuse,      // status 400 with the service's error body
    Stall,       // no answer until the service stops
};

// A reply made to order, for the faults of a hostile service.
struct Reply
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // When 0 or more: the headers announce the whole body, but the connection
    // closes after this many bytes of it.
    long long cutAfter = -1;
    // No answer at all until the service stops.
    bool stall = false;
};

// A stand-in for the PLOS search service (/search) and the journal site
// (/plosone/article/file, /plosone/taxonomy/) on a loopback port. It records
// every request target exactly as received.
class PlosTestService
{
public:
    explicit PlosTestService(int generated = 0);
    explicit PlosTestService(TestCorpus served);
    ~PlosTestService();
    PlosTestService(const PlosTestService &) = delete;
    PlosTestService &operator=(const PlosTestService &) = delete;

    // Starts serving on 127.0.0.1; port 0 picks a free one. Returns the port.
    int start(int port = 0);
    void stop();
    std::string baseUrl() const;

    std::vector<std::string> requests() const;
    std::vector<std::string> searchRequests() const;
    // The Content-Type header of every search request, in order.
    std::vector<std::string> searchContentTypes() const;
    void clearRequests();

    // The search requests after the next `successes` ones fail as `failure`.
    void failSearch(SearchFailure failure, int successes = 0);
    // The next `count` search requests answer 503, as a throttling service does.
    void throttle(int count);
    // The taxonomy request for `parent` ("" for the top level) answers `body`
    // as it stands, JSON or not, from now on.
    void setTaxonomyReply(const std::string &parent, const std::string &body);

    // From now on every search request gets what `make` gives for its start
    // and rows; an empty function restores the corpus's own replies.
    void setSearchReply(std::function<Reply(int start, int rows)> make);
    // From now on every request for an article file of `type` ("printable",
    // "manuscript") gets `reply`; std::nullopt restores the corpus's own files.
    void setFileReply(const std::string &type, std::optional<Reply> reply);
    // From now on the article file requests for the article `id` get no
    // answer until release() or stop(); an empty id holds none.
    void holdFiles(const std::string &id);
    // From now on the taxonomy requests get no answer until release() or
    // stop(), or answer as usual again.
    void holdTaxonomy(bool hold);
    // Every reply from now on comes this late (a slow service); 0 for none.
    void setDelay(std::chrono::milliseconds delay);
    // Ends every stall so far: its connection closes without an answer.
    void release();

    const TestCorpus corpus;

private:
    void route();
    std::string searchReply(const std::string &q, const std::string &fl, int start, int rows) const;
    std::string taxonomyReply(const std::string &parent) const;
    // Waits until the service stops or release() is called.
    bool waitForStop();

    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    int port = 0;

    mutable std::mutex lock;
    std::condition_variable stopping;
    bool stopped = false;
    std::vector<std::string> targets;
    std::vector<std::string> contentTypes;
    SearchFailure failure = SearchFailure::None;
    int successesBeforeFailure = 0;
    int throttled = 0;
    std::map<std::string, std::string> taxonomyReplies;
    std::function<Reply(int, int)> searchOverride;
    std::map<std::string, Reply> fileReplies;
    std::string heldId;
    bool taxonomyHeld = false;
    std::chrono::milliseconds replyDelay{0};
    int releases = 0;
};

} // namespace testservice
