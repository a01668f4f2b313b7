#include "ripper/net/http_get.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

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

struct Sink {
  std::vector<std::uint8_t> body;
  std::size_t maxBytes = 0;
  bool overflowed = false;
};

// Returning less than was offered makes curl stop the transfer there and then.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (bytes > sink.maxBytes - sink.body.size()) {
    sink.overflowed = true;
    return 0;
  }
  sink.body.insert(sink.body.end(), data, data + bytes);
  return bytes;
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
  // A server that sends nothing for as long as a connection may take to open has gone away;
  // the total time-out would catch it too, but later.
  const long stalledSeconds = std::max(1L, static_cast<long>((options.connectTimeout.count() + 999) / 1000));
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
  ok = ok && curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stalledSeconds) == CURLE_OK;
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

Result<HttpAnswer> HttpGet(const std::string& url, const HttpOptions& options) {
  using Answer = Result<HttpAnswer>;
  if (!CurlReady()) return Answer::Fail("the network library could not start");
  const std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (curl == nullptr) return Answer::Fail("the network library could not start");
  Sink sink{.body = {}, .maxBytes = options.maxBytes, .overflowed = false};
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

}  // namespace pelorin::ripper
