#include "ripper/net/http_get.h"

#include <cstdlib>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace pelorin::ripper {
namespace {

constexpr long kMaxRedirects = 3;

// The global set-up is not thread-safe and must come before any handle; it is never undone,
// since a look-up may start at any time until the process ends.
bool CurlReady() {
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return code == CURLE_OK;
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlText {
  void operator()(char* text) const { curl_free(text); }
};

using Clock = std::chrono::steady_clock;

struct Sink {
  CURL* curl = nullptr;
  std::vector<std::uint8_t> body;
  std::size_t maxBytes = 0;
  bool overflowed = false;
  std::chrono::milliseconds stallTimeout{0};
  Clock::time_point lastHeard = Clock::now();
  bool stalled = false;
};

// Returning less than was offered makes curl stop the transfer there and then.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  sink.lastHeard = Clock::now();
  if (bytes > sink.maxBytes - sink.body.size()) {
    sink.overflowed = true;
    return 0;
  }
  sink.body.insert(sink.body.end(), data, data + bytes);
  return bytes;
}

// A status line or a header is something received too: a server that is still talking has not
// stalled, however slowly it comes to the body.
std::size_t Heard(char*, std::size_t size, std::size_t count, void* user) {
  static_cast<Sink*>(user)->lastHeard = Clock::now();
  return size * count;
}

// curl's own low-speed limit averages over the last seconds, so a transfer that stops after some
// data runs on for several seconds more than asked; this ends it once nothing has come for the
// stall time itself. Until the connection is made, the connect limit is the one that counts.
int Watch(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& sink = *static_cast<Sink*>(user);
  const Clock::time_point now = Clock::now();
  curl_off_t connected = 0;
  if (curl_easy_getinfo(sink.curl, CURLINFO_CONNECT_TIME_T, &connected) != CURLE_OK || connected == 0) {
    sink.lastHeard = now;
    return 0;
  }
  if (now - sink.lastHeard < sink.stallTimeout) return 0;
  sink.stalled = true;
  return 1;  // any value but 0 aborts the transfer
}

std::string HostOf(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> parts(curl_url());
  char* host = nullptr;
  if (parts == nullptr || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_get(parts.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    return url;
  }
  const std::unique_ptr<char, CurlText> owned(host);
  return host;
}

std::string Seconds(curl_off_t microseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(microseconds) / 1e6);
  return text;
}

std::string Seconds(std::chrono::milliseconds duration) {
  return Seconds(static_cast<curl_off_t>(duration.count()) * 1000);
}

std::string Reason(CURLcode code, CURL* curl, const std::string& url, const Sink& sink, const char* detail) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "offline: could not find " + HostOf(url);
    case CURLE_COULDNT_CONNECT:
      return "offline: could not connect to " + HostOf(url);
    case CURLE_OPERATION_TIMEDOUT: {
      curl_off_t elapsed = 0;
      curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &elapsed);
      curl_off_t connected = 0;
      curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
      return "timed out after " + Seconds(elapsed) + (connected == 0 ? " connecting to " + HostOf(url) : "");
    }
    case CURLE_FILESIZE_EXCEEDED:
      return "the answer is larger than " + std::to_string(sink.maxBytes) + " bytes";
    case CURLE_WRITE_ERROR:
      if (sink.overflowed) return "the answer is larger than " + std::to_string(sink.maxBytes) + " bytes";
      break;
    case CURLE_ABORTED_BY_CALLBACK:
      if (sink.stalled) return "stalled: nothing received for " + Seconds(sink.stallTimeout);
      break;
    case CURLE_PARTIAL_FILE:
      return "the connection closed before the whole answer arrived";
    case CURLE_GOT_NOTHING:
      return "the server closed the connection without answering";
    case CURLE_TOO_MANY_REDIRECTS:
      return "more than " + std::to_string(kMaxRedirects) + " redirects";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "refused to go to an address that is not http or https";
    default:
      break;
  }
  return std::string(curl_easy_strerror(code)) + (detail[0] != '\0' ? std::string(": ") + detail : "");
}

// The options are checked once: a libcurl built without one of them would otherwise fetch with
// weaker limits than asked for without saying so.
bool Configure(CURL* curl, const std::string& url, const HttpOptions& options, Sink& sink, char* errors) {
  const auto ms = [](std::chrono::milliseconds value) { return static_cast<long>(value.count()); };
  bool ok = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors) == CURLE_OK;
  // Signals are for the whole process; a ripper has other threads that must not receive them.
  ok = ok && curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
  ok = ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
  ok = ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)) ==
                 CURLE_OK;
#endif
  ok = ok && curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms(options.connectTimeout)) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms(options.totalTimeout)) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Watch) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Heard) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink) == CURLE_OK;
  // An announced length over the limit is refused before the body is read at all.
  ok = ok && curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes)) ==
                 CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  if (!options.userAgent.empty()) {
    ok = ok && curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str()) == CURLE_OK;
  }
  return ok;
}

}  // namespace

HttpOptions FilledFrom(HttpOptions given, const HttpOptions& service) {
  using std::chrono::milliseconds;
  if (given.connectTimeout <= milliseconds::zero()) given.connectTimeout = service.connectTimeout;
  if (given.totalTimeout <= milliseconds::zero()) given.totalTimeout = service.totalTimeout;
  if (given.stallTimeout <= milliseconds::zero()) given.stallTimeout = service.stallTimeout;
  if (given.maxBytes == 0) given.maxBytes = service.maxBytes;
  if (given.userAgent.empty()) given.userAgent = service.userAgent;
  return given;
}

HttpOptions CappedFrom(HttpOptions given, const HttpOptions& service) {
  HttpOptions capped = FilledFrom(std::move(given), service);
  capped.maxBytes = std::min(capped.maxBytes, service.maxBytes);
  return capped;
}

Result<std::optional<std::vector<std::uint8_t>>> LookupBody(Result<HttpAnswer> answer, std::string_view statusWords) {
  using Answer = Result<std::optional<std::vector<std::uint8_t>>>;
  if (!answer.Ok()) return Answer::FailAs(answer);
  if (answer->status == kHttpNotFound) return std::optional<std::vector<std::uint8_t>>{};
  if (answer->status != kHttpOk) return Answer::Fail(std::string(statusWords) + std::to_string(answer->status));
  return std::optional<std::vector<std::uint8_t>>{std::move((*answer).body)};
}

Result<HttpAnswer> HttpGet(const std::string& url, const HttpOptions& options) {
  using Answer = Result<HttpAnswer>;
  using std::chrono::milliseconds;
  if (options.connectTimeout <= milliseconds::zero() || options.totalTimeout <= milliseconds::zero() ||
      options.stallTimeout <= milliseconds::zero() || options.maxBytes == 0) {
    return Answer::Fail("the look-up set no limit for its time or its answer's size");
  }
  if (!CurlReady()) return Answer::Fail("the network library could not start");
  const std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (curl == nullptr) return Answer::Fail("the network library could not start");
  Sink sink;
  sink.curl = curl.get();
  sink.maxBytes = options.maxBytes;
  sink.stallTimeout = options.stallTimeout;
  char errors[CURL_ERROR_SIZE] = {};
  if (!Configure(curl.get(), url, options, sink, errors)) {
    return Answer::Fail("the network library lacks a safeguard this look-up needs");
  }
  const CURLcode code = curl_easy_perform(curl.get());
  if (code != CURLE_OK) return Answer::Fail(Reason(code, curl.get(), url, sink, errors));
  HttpAnswer answer;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
  answer.body = std::move(sink.body);
  return answer;
}

std::string ServiceBaseUrl(const char* variable, const char* fallback) {
  const char* configured = std::getenv(variable);
  std::string base = configured != nullptr && configured[0] != '\0' ? configured : fallback;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace pelorin::ripper
