// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestCorpus.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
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

// A stand-in for the PLOS search service (/search) and the journal site
// (/plosone/article/file, /plosone/taxonomy/) on a loopback port. It records
// every request target exactly as received.
class PlosTestService
{
public:
    explicit PlosTestService(int generated = 0);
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

    const TestCorpus corpus;

private:
    void route();
    std::string searchReply(const std::string &q, const std::string &fl, int start, int rows) const;
    std::string taxonomyReply(const std::string &parent) const;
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
};

} // namespace testservice
