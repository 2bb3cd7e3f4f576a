/*
 * Builds Google Analytics 4 hits as query strings and hands them to a sender. All events go
 * through SendEventWithParams, which joins the fixed base query, the fields of the single hit, the
 * event parameters and the user properties. A hit carries only what was set before it, so name,
 * version, screen and language belong before the first event. Session id, hit counter and last
 * event time live in the object, so one client stands for one session, closed by the destructor's
 * "end" event.
 */
#include "Engine/Report/GoogleAnalytics4.h"

#include <cstdio>
#include <random>

#include <mmsystem.h>
#include <urlmon.h>
#include <windows.h>

namespace {

// A generator of its own per client, seeded from the system's random source.
GoogleAnalytics4::RandomSource SystemRandom() {
  // Shared, so copies of the returned function draw from one sequence instead of each repeating
  // the same numbers.
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine] { return static_cast<std::uint32_t>((*engine)()); };
}

}  // namespace

// An empty random source is replaced by the system's; passing one lets the caller determine the
// ids. With an endpoint that is not set, the sender gets an empty collector.
GoogleAnalytics4::GoogleAnalytics4(const std::string &clientId, int sessionCount, bool firstVisit,
                                   const AnalyticsEndpoint &endpoint, RandomSource random)
    : m_Random(random ? std::move(random) : SystemRandom()),
      m_ClientId(clientId),
      m_Origin(endpoint.origin),
      m_SessionCount(sessionCount),
      m_FirstVisit(firstVisit),
      m_Sender(endpoint.IsSet() ? endpoint.collector : std::string(), GetUserAgent()) {
  m_BaseQuery = "v=2&tid=" + endpoint.measurementId + "&cid=" + m_ClientId + "&seg=1";
  m_AppName = "undefined";
  // Gives 0 to 1000000000, both included.
  m_SessionId = m_Random() % 1000000001u;
  m_LastEventTime = timeGetTime();
}

// The members still exist while this body runs, so the sender can be used. The event goes out when
// the last owner lets go of the client.
GoogleAnalytics4::~GoogleAnalytics4() { SendEvent("end"); }

void GoogleAnalytics4::SetAppName(const std::string &name) {
  m_AppName = name;
  SetUserProperty("app_name", name);
  // The name is part of the fallback user agent, so the headers have to be rebuilt after a change.
  UpdateHeaders();
}

void GoogleAnalytics4::SetAppVersion(const std::string &version) {
  m_AppVersion = version;
  SetUserProperty("app_version", version);
  UpdateHeaders();
}

void GoogleAnalytics4::SetScreenResolution(const std::string &text) {
  m_ScreenResolution = text;
  // Appended, not replaced: call this once per client, as a second call adds another field.
  m_BaseQuery += "&sr=" + text;
}

void GoogleAnalytics4::SetLanguage(const std::string &text) {
  m_Language = text;
  m_BaseQuery += "&ul=" + text;
}

void GoogleAnalytics4::SetUserProperty(const std::string &key, const std::string &value) { m_UserProperties[key] = value; }

std::string GoogleAnalytics4::GetUserAgent() const {
  char agent[1024] = {};
  DWORD size = sizeof agent;
  // The system's browser user agent is preferred; name and version serve only when it cannot be
  // had.
  if (SUCCEEDED(ObtainUserAgentString(0, agent, &size))) return agent;
  return m_AppName + "/" + m_AppVersion;
}

void GoogleAnalytics4::UpdateHeaders() {
  std::string headers;
  headers += "User-Agent: " + GetUserAgent() + "\n";
  headers += "Content-Length: 0\n";
  headers += "Content-Type: text/plain; charset=utf-8\n";
  headers += "Origin: " + m_Origin + "\n";
  headers += "sec-fetch-site: cross-site\n";
  headers += "sec-fetch-mode: no-cors\n";
  headers += "sec-fetch-dest: empty\n";
  headers += "Connection: close\n";
  m_Sender.SetHeaders(headers);
}

void GoogleAnalytics4::SendEvent(const std::string &name) {
  SendEventWithParams(name == "supportSession" ? "page_view" : name, {});
}

void GoogleAnalytics4::SendEventWithParams(const std::string &name, std::map<std::string, std::string> parameters) {
  parameters["session_id"] = std::to_string(m_SessionId);
  const DWORD now = timeGetTime();
  // Unsigned subtraction stays right when timeGetTime wraps round after about 49.7 days: from
  // 0xFFFFFFF0 to 0x10 gives 32.
  parameters["engagement_time_msec"] = std::to_string(static_cast<DWORD>(now - m_LastEventTime));
  m_LastEventTime = now;

  std::map<std::string, std::string> query;
  if (m_FirstVisit) {
    query["_fv"] = "1";
    m_FirstVisit = false;
  }
  // Only the first hit opens the session; the counter then numbers the hits 1, 2, 3 in "_s".
  if (m_HitCounter == 0) {
    query["_ss"] = "1";
    m_HitCounter = 1;
  } else {
    ++m_HitCounter;
  }
  query["sct"] = std::to_string(m_SessionCount);
  query["_s"] = std::to_string(m_HitCounter);
  query["_p"] = std::to_string(m_Random() % 1000000001u);
  query["en"] = name;

  // A page view uses its page_location to move the current page on; other events turn their
  // parameters into fields.
  if (name == "page_view") {
    const auto location = parameters.find("page_location");
    if (location != parameters.end()) m_LastPage = location->second;
  } else {
    // Three keys have fields of their own, the rest get a prefix by value: "1500" goes under
    // "epn.", "1.5" under "ep.".
    for (const auto &[key, value] : parameters) {
      if (key == "engagement_time_msec") query["_et"] = value;
      else if (key == "session_id") query["sid"] = value;
      else if (key == "debug_mode") query["_dbg"] = "1";
      else if (IsNumber(value)) query["epn." + key] = value;
      else query["ep." + key] = value;
    }
  }
  // The page is repeated on later hits, so a click stays tied to the page shown last.
  if (!m_LastPage.empty()) {
    query["dl"] = m_LastPage;
    query["dt"] = m_LastPage;
  }
  for (const auto &[key, value] : m_UserProperties) query[(IsNumber(value) ? "upn." : "up.") + key] = value;

  std::string target = "/g/collect?" + m_BaseQuery;
  // The ordered map gives the same field order for the same set of keys.
  for (const auto &[key, value] : query) target += "&" + key + "=" + UrlEncode(value);
  m_LastTarget = target;
  m_Sender.Post(target);
}

void GoogleAnalytics4::SendPageView(const std::string &page) {
  const std::map<std::string, std::string> parameters = {{"page_location", page}, {"page_title", page}};
  SendEventWithParams("page_view", parameters);
  // ScreenView carries the page and title as "ep." fields, which the page_view branch does not
  // write.
  SendEventWithParams("ScreenView", parameters);
}

void GoogleAnalytics4::SendTiming(unsigned int milliseconds) {
  SendEventWithParams("timing", {{"value", std::to_string(milliseconds)}});
}

std::string GoogleAnalytics4::UrlEncode(const std::string &text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Room for the worst case, where each byte becomes three characters.
  out.reserve(text.size() * 3);
  for (const char c : text) {
    // With a signed char a byte above 127 would be negative, and the shift below would index
    // outside the table. A space becomes %20.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
        byte == '.' || byte == '_' || byte == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// Digits only: "42" passes, while "-1", "1.5" and an empty text are sent as text.
bool GoogleAnalytics4::IsNumber(const std::string &text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
