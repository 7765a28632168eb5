// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlosTestService.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <utility>

namespace testservice {

namespace {

// A text shorter than the prefix compares unequal, so no length check is needed first.
bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The subject paths of a decoded query's subject:("..." OR "...") clause.
std::vector<std::string> subjectsOf(const std::string &q)
{
    std::vector<std::string> paths;
    const size_t clause = q.find("subject:(");
    if (clause == std::string::npos) {
        return paths;
    }
    // The 9 is the length of subject:( and puts the scan just past the bracket. Text outside
    // quotes, such as OR, is stepped over one character at a time. A closing bracket inside a
    // quoted path does not end the clause, because the scan jumps from quote to quote.
    size_t at = clause + 9;
    while (at < q.size() && q[at] != ')') {
        if (q[at] != '"') {
            ++at;
            continue;
        }
        const size_t end = q.find('"', at + 1);
        // An unterminated quote ends the scan but keeps the paths read so far.
        if (end == std::string::npos) {
            break;
        }
        paths.push_back(q.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return paths;
}

// The X of a title:"X" term, or nothing.
std::string titleFilterOf(const std::string &q)
{
    const size_t term = q.find("title:\"");
    if (term == std::string::npos) {
        return std::string();
    }
    const size_t end = q.find('"', term + 7);
    // The 7 is the length of title:" with its quote. A term whose closing quote is missing gives
    // an empty string, which searchReply takes as no title filter.
    return end == std::string::npos ? std::string() : q.substr(term + 7, end - term - 7);
}

// True when one of the article's subjects is one of the paths or lies below it. No paths means no
// restriction, so a query without a subject clause matches each article.
bool inSubject(const Article &article, const std::vector<std::string> &paths)
{
    if (paths.empty()) {
        return true;
    }
    for (const std::string &path : paths) {
        for (const std::string &s : article.subjects) {
            // The added slash keeps the match to whole path levels: /Bio covers /Bio/Cells but not
            // /Biology.
            if (s == path || startsWith(s, path + "/")) {
                return true;
            }
        }
    }
    return false;
}

// Empty parts are dropped, so "id,,title" gives id and title, and an empty text gives no parts at
// all. searchReply relies on the latter to tell that no field list was sent.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    // With a separator at the very end, from equals the size; substr still accepts that position
    // and yields an empty part, which is dropped.
    while (from <= text.size()) {
        const size_t to = text.find(separator, from);
        const std::string part =
            text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (to == std::string::npos) {
            break;
        }
        from = to + 1;
    }
    return parts;
}

// Quotes a text as a JSON string. Only quotes and backslashes get a backslash; other bytes, UTF-8
// sequences among them, go through unchanged.
std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// The result points into the corpus, or is null when no article has the id. Articles with an empty
// id are passed over, so a request without an id parameter, which reads as an empty string, does
// not find one of them.
const Article *findArticle(const TestCorpus &corpus, const std::string &id)
{
    for (const Article &a : corpus.articles) {
        if (!a.id.empty() && a.id == id) {
            return &a;
        }
    }
    return nullptr;
}

// Answers with `reply`; a cut reply announces its whole length and ends early.
void answer(const Reply &reply, httplib::Response &res)
{
    res.status = reply.status;
    if (reply.cutAfter < 0) {
        res.set_content(reply.body, reply.contentType.c_str());
        return;
    }
    // The provider runs after the handler has returned, when the handler's Reply is gone, so the
    // lambda shares ownership of a copy of the body.
    const auto body = std::make_shared<std::string>(reply.body);
    const auto cut = static_cast<size_t>(reply.cutAfter);
    res.set_content_provider(body->size(), reply.contentType.c_str(),
                             [body, cut](size_t offset, size_t length, httplib::DataSink &sink) {
                                 // For a body of 100 bytes cut after 40, the first call sends
                                 // bytes 0 to 39 under an announced length of 100. The next call
                                 // comes with offset 40 and returns false, so the client sees the
                                 // connection end 60 bytes short.
                                 if (offset >= cut) {
                                     return false; // closes the connection
                                 }
                                 sink.write(body->data() + offset, std::min(length, cut - offset));
                                 return true;
                             });
}

} // namespace

PlosTestService::PlosTestService(int generated) : PlosTestService(TestCorpus::make(generated))
{}

// The routes are set up here, before start() can let a request in.
PlosTestService::PlosTestService(TestCorpus served)
    : corpus(std::move(served)), server(std::make_unique<httplib::Server>())
{
    route();
}

// The listener must be joined before its std::thread is destroyed, or the program would terminate.
PlosTestService::~PlosTestService()
{
    stop();
}

// Port 0 asks the system for a free port; other values are used as given. Both failures end up as
// -1 and throw. The port is returned and also kept for baseUrl().
int PlosTestService::start(int wanted)
{
    port = wanted == 0 ? server->bind_to_any_port("127.0.0.1")
                       : (server->bind_to_port("127.0.0.1", wanted) ? wanted : -1);
    if (port <= 0) {
        throw std::runtime_error("the test service cannot listen on 127.0.0.1");
    }
    // The socket listens from here on: requests queue until the thread accepts them.
    listener = std::thread([this] { server->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    while (!server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port;
}

// Handlers waiting on the condition are woken before the server is stopped, since the join waits
// for the handlers still running; in the other order a stalled one could hold it up until its
// two-minute limit. A second call finds nothing left to join, so the destructor may follow an
// explicit stop().
void PlosTestService::stop()
{
    {
        // The flag changes under the lock so that a waiter cannot check it, miss the notification
        // and then sleep on.
        const std::lock_guard<std::mutex> guard(lock);
        stopped = true;
    }
    stopping.notify_all();
    if (listener.joinable()) {
        server->stop();
        listener.join();
    }
}

std::string PlosTestService::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port);
}

// Returns a copy, because server threads may append to the list at the same time. The targets are
// as the client sent them, query included and still percent-encoded.
std::vector<std::string> PlosTestService::requests() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return targets;
}

std::vector<std::string> PlosTestService::searchRequests() const
{
    std::vector<std::string> found;
    // requests() takes the lock itself. The mutex is not recursive, so this method must not hold
    // it here.
    for (const std::string &target : requests()) {
        if (startsWith(target, "/search")) {
            found.push_back(target);
        }
    }
    return found;
}

// One entry for each request to /search, in order of arrival, empty where the client sent no such
// header.
std::vector<std::string> PlosTestService::searchContentTypes() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return contentTypes;
}

// Forgets only what was recorded; failures, holds, delays and fixed replies stay in force.
void PlosTestService::clearRequests()
{
    const std::lock_guard<std::mutex> guard(lock);
    targets.clear();
    contentTypes.clear();
}

// Lets the given number of searches through, then fails the ones after them until it is called
// again. With Refuse and 2, the first two searches are answered as usual and the third onwards get
// status 400. SearchFailure::None ends it.
void PlosTestService::failSearch(SearchFailure how, int successes)
{
    const std::lock_guard<std::mutex> guard(lock);
    failure = how;
    successesBeforeFailure = successes;
}

// The next count searches get status 503. They are not counted among the successes that
// failSearch() allows.
void PlosTestService::throttle(int count)
{
    const std::lock_guard<std::mutex> guard(lock);
    throttled = count;
}

// The body is sent unchanged in place of the list computed for this parent; an empty parent stands
// for the top level.
void PlosTestService::setTaxonomyReply(const std::string &parent, const std::string &body)
{
    const std::lock_guard<std::mutex> guard(lock);
    taxonomyReplies[parent] = body;
}

// The function receives the start and rows of each search and replaces the corpus as the source of
// answers; an empty function brings the corpus back. It runs on a server thread, without the lock
// held.
void PlosTestService::setSearchReply(std::function<Reply(int, int)> make)
{
    const std::lock_guard<std::mutex> guard(lock);
    searchOverride = std::move(make);
}

// The reply applies to file requests of this type whatever their article id; passing no reply
// returns that type to the corpus.
void PlosTestService::setFileReply(const std::string &type, std::optional<Reply> reply)
{
    const std::lock_guard<std::mutex> guard(lock);
    if (reply) {
        fileReplies[type] = *reply;
    } else {
        fileReplies.erase(type);
    }
}

// Requests for this article's files, of whatever type, stall until release() or stop(). An empty
// id holds none.
void PlosTestService::holdFiles(const std::string &id)
{
    const std::lock_guard<std::mutex> guard(lock);
    heldId = id;
}

// Passing false affects only requests still to come; those already waiting need release(). In
// turn, release() leaves this setting on, so later taxonomy requests are held again.
void PlosTestService::holdTaxonomy(bool hold)
{
    const std::lock_guard<std::mutex> guard(lock);
    taxonomyHeld = hold;
}

// Each request to come waits this long before its handler runs.
void PlosTestService::setDelay(std::chrono::milliseconds delay)
{
    const std::lock_guard<std::mutex> guard(lock);
    replyDelay = delay;
}

// The held id is cleared before the waiters wake, so a client that asks again for the same file is
// served.
void PlosTestService::release()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        heldId.clear();
        // A counter, not a flag: it frees the handlers waiting now, while one that starts to wait
        // later notes the new value and needs another release.
        ++releases;
    }
    stopping.notify_all();
}

// Blocks a handler until stop() or release(), for two minutes at the longest; false means the time
// ran out. The caller must not hold the lock, which is taken here and given up during the wait.
bool PlosTestService::waitForStop()
{
    std::unique_lock<std::mutex> guard(lock);
    const int released = releases;
    return stopping.wait_for(guard, std::chrono::minutes(2),
                             [this, released] { return stopped || releases != released; });
}

// Builds one page of results. numFound counts all the hits, not just those on the page: with 25
// hits, start 20 and rows 10, it is 25 and the page holds hits 20 to 24. A start past the last hit
// gives an empty docs list.
std::string PlosTestService::searchReply(const std::string &q, const std::string &fl, int start,
                                         int rows) const
{
    const std::vector<std::string> paths = subjectsOf(q);
    const std::string title = titleFilterOf(q);
    std::vector<const Article *> hits;
    for (const Article &a : corpus.articles) {
        const auto t = a.fields.find("title");
        // The title is looked for as a case-sensitive substring of the stored field, which is JSON
        // text. An article without a title passes only when there is no title filter.
        if (inSubject(a, paths) &&
            (title.empty() ||
             (t != a.fields.end() && t->second.find(title) != std::string::npos))) {
            hits.push_back(&a);
        }
    }
    std::vector<std::string> fields = split(fl, ',');
    std::string docs;
    for (int i = start; i < static_cast<int>(hits.size()) && i < start + rows; ++i) {
        const Article &a = *hits[static_cast<size_t>(i)];
        std::string doc;
        const auto add = [&doc](const std::string &key, const std::string &json) {
            doc += (doc.empty() ? "" : ",") + jsonString(key) + ":" + json;
        };
        // Without a field list the document carries all its fields. An empty id is left out,
        // giving a record that has none.
        if (fields.empty()) {
            if (!a.id.empty()) {
                add("id", jsonString(a.id));
            }
            for (const auto &[key, json] : a.fields) {
                add(key, json);
            }
        }
        for (const std::string &key : fields) {
            if (key == "id" && !a.id.empty()) {
                add("id", jsonString(a.id));
            } else if (const auto f = a.fields.find(key); f != a.fields.end()) {
                // Field values are stored as JSON already, so they go in without quoting. A
                // requested field the article lacks is omitted, not sent as null.
                add(key, f->second);
            }
        }
        docs += std::string(docs.empty() ? "\n      " : ",\n      ") + "{" + doc + "}";
    }
    return "{\n  \"response\":{\"numFound\":" + std::to_string(hits.size()) +
           ",\"start\":" + std::to_string(start) + ",\"docs\":[" + docs + "]\n  }}\n";
}

// Lists the direct children of a parent, which is empty for the top level; a parent without
// children gives an empty array.
std::string PlosTestService::taxonomyReply(const std::string &parent) const
{
    std::vector<std::string> entries;
    int topLevel = 0;
    int total = 0;
    for (const Category &category : corpus.taxonomy) {
        const size_t cut = category.subject.rfind('/');
        // What precedes the last slash is the parent: /A/B belongs to /A, and /A belongs to the
        // empty top level.
        if (category.subject.substr(0, cut) != parent) {
            continue;
        }
        int children = 0;
        for (const Category &other : corpus.taxonomy) {
            // A subject without a slash has no parent part; substr would return it whole and count
            // it as its own child.
            if (other.subject.rfind('/') != std::string::npos &&
                other.subject.substr(0, other.subject.rfind('/')) == category.subject) {
                ++children;
            }
        }
        entries.push_back("{\"subject\":" + jsonString(category.subject) +
                          ",\"articleCount\":" + std::to_string(category.articleCount) +
                          ",\"childCount\":" + std::to_string(children) + "}");
        ++topLevel;
        total += category.articleCount;
    }
    if (parent.empty()) {
        // The top level also gets a ROOT entry that sums it up: two categories with 5 and 3
        // articles give an articleCount of 8 and a childCount of 2.
        entries.push_back("{\"subject\":\"ROOT\",\"articleCount\":" + std::to_string(total) +
                          ",\"childCount\":" + std::to_string(topLevel) + "}");
    }
    // The entries begin with the same characters up to the subject, so sorting the JSON text sorts
    // by subject.
    std::sort(entries.begin(), entries.end());
    std::string body = "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        body += (i ? "," : "") + entries[i];
    }
    return body + "]";
}

void PlosTestService::route()
{
    // One request a connection: a client never reuses one the service is closing.
    server->set_keep_alive_max_count(1);
    // Runs ahead of the routes, so requests that are later throttled, held or answered with 404
    // are recorded too. Returning Unhandled passes the request on to its route.
    server->set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &) {
        std::chrono::milliseconds delay{0};
        {
            const std::lock_guard<std::mutex> guard(lock);
            targets.push_back(req.target);
            if (req.path == "/search") {
                contentTypes.push_back(req.get_header_value("Content-Type"));
            }
            delay = replyDelay;
        }
        if (delay.count() > 0) {
            std::unique_lock<std::mutex> guard(lock);
            // Waiting on the condition instead of sleeping lets stop() cut the delay short.
            // release() does not, as the predicate looks only at stopped.
            stopping.wait_for(guard, delay, [this] { return stopped; });
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The checks go in order: throttling, the failure set by failSearch(), the reply function,
    // then the corpus.
    server->Get("/search", [this](const httplib::Request &req, httplib::Response &res) {
        SearchFailure now = SearchFailure::None;
        std::function<Reply(int, int)> made;
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (throttled > 0) {
                --throttled;
                res.status = 503;
                res.set_content("<html><body>Service Temporarily Unavailable</body></html>",
                                "text/html");
                return;
            }
            if (successesBeforeFailure > 0) {
                --successesBeforeFailure;
            } else {
                now = failure;
            }
            // The settings are copied out so that the lock is free again before waitForStop() or
            // the reply function runs; waitForStop() takes the same mutex.
            made = searchOverride;
        }
        switch (now) {
        case SearchFailure::NotJson:
            res.set_content("<html><body>Internal error</body></html>", "text/html");
            return;
        case SearchFailure::MissingDocs:
            res.set_content("{\"response\":{\"numFound\":3,\"start\":0}}", "application/json");
            return;
        case SearchFailure::NoResponse:
            res.set_content("{\"responseHeader\":{\"status\":0}}", "application/json");
            return;
        case SearchFailure::Refuse:
            res.status = 400;
            // This refusal carries a response with documents beside the error, so a client that
            // looks only for docs would take it for a result.
            res.set_content("{\"response\":{\"numFound\":2341967,\"start\":0,\"docs\":[{},{}]},"
                            "\"error\":{\"msg\":\"undefined field: \\\"adsfad\\\"\",\"code\":400}}",
                            "application/json");
            return;
        case SearchFailure::Stall:
            waitForStop();
            return;
        case SearchFailure::None:
            break;
        }
        const int start = req.has_param("start") ? std::stoi(req.get_param_value("start")) : 0;
        const int rows = req.has_param("rows") ? std::stoi(req.get_param_value("rows")) : 10;
        if (made) {
            const Reply reply = made(start, rows);
            if (reply.stall) {
                waitForStop();
                return;
            }
            answer(reply, res);
            return;
        }
        res.set_content(
            searchReply(req.get_param_value("q"), req.get_param_value("fl"), start, rows),
            "application/json;charset=utf-8");
    });

    // A hold on the article wins over a reply fixed for the type, and both win over the corpus.
    server->Get(
        "/plosone/article/file", [this](const httplib::Request &req, httplib::Response &res) {
            const Article *article = findArticle(corpus, req.get_param_value("id"));
            const std::string type = req.get_param_value("type");
            std::optional<Reply> fixed;
            {
                const std::lock_guard<std::mutex> guard(lock);
                if (!heldId.empty() && req.get_param_value("id") == heldId) {
                    fixed = Reply{};
                    fixed->stall = true;
                }
                const auto found = fileReplies.find(type);
                if (!fixed && found != fileReplies.end()) {
                    fixed = found->second;
                }
            }
            if (fixed) {
                if (fixed->stall) {
                    waitForStop();
                    return;
                }
                answer(*fixed, res);
                return;
            }
            if (article && type == "printable" && article->pdf) {
                // The error page goes out with a success status, so only its content type and
                // bytes tell it from a PDF.
                if (article->pdfIsErrorPage) {
                    res.set_content("<html><body>Sorry, the PDF is not available.</body></html>",
                                    "text/html");
                } else {
                    res.set_content(TestCorpus::pdfBytes(), "application/pdf");
                }
                return;
            }
            if (article && type == "manuscript" && article->manuscript) {
                res.set_content(*article->manuscript, "text/xml");
                return;
            }
            // Reached for an unknown id, an unknown type, or an article that lacks the requested
            // file.
            res.status = 404;
            res.set_content("<html><body>Not found</body></html>", "text/html");
        });

    server->Get("/plosone/taxonomy/", [this](const httplib::Request &req, httplib::Response &res) {
        // A missing parameter reads as an empty string and so asks for the top level.
        const std::string parent = req.get_param_value("c");
        bool held = false;
        {
            const std::lock_guard<std::mutex> guard(lock);
            held = taxonomyHeld;
        }
        if (held) {
            waitForStop();
            return;
        }
        {
            const std::lock_guard<std::mutex> guard(lock);
            const auto fixed = taxonomyReplies.find(parent);
            if (fixed != taxonomyReplies.end()) {
                res.set_content(fixed->second, "application/json");
                return;
            }
        }
        // The corpus is read without the lock, since nothing here changes it once the service is
        // constructed.
        res.set_content(taxonomyReply(parent), "application/json");
    });

    // Sends the client elsewhere on this service, as the journal site does for
    // the article files of other journals.
    server->Get("/redirect", [](const httplib::Request &req, httplib::Response &res) {
        // When the target is on this service, both requests appear in requests(): the redirect and
        // the one that follows it.
        res.set_redirect(req.get_param_value("to"));
    });
}

} // namespace testservice
