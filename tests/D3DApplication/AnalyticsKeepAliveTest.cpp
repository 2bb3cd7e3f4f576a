// The frame's analytics keep-alive on the session clock: nothing within five minutes, a keep-alive after them, a new
// page view after half an hour; requests counted at a collector the test runs on 127.0.0.1.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "D3DApplication/D3DApplication.h"
#include "Engine/Report/GoogleAnalytics4.h"
#include "Engine/Utils/LocalTimer.h"

#include "../Support/LoopbackHttpServer.h"

namespace {

class KeepAliveFrame : public CD3DApplication {
public:
  KeepAliveFrame() : CD3DApplication("") {}
  void Attach(std::shared_ptr<GoogleAnalytics4> client) {
    m_pAnalytics = std::move(client);
    m_AnalyticsPageTitle = "Fernmoor/Screensaver";
  }
  void At(float seconds) {
    m_pSessionTimer->SetTime(seconds);
    KeepAnalyticsAlive();
  }
  void Detach() { m_pAnalytics.reset(); }
};

size_t Count(const std::vector<std::string> &requests, const std::string &event) {
  size_t n = 0;
  for (const std::string &request : requests) n += request.find("&en=" + event + "&") != std::string::npos;
  return n;
}

TEST(AnalyticsKeepAlive, FollowsTheSessionClock) {
  LoopbackHttpServer server;
  KeepAliveFrame frame;
  frame.Attach(std::make_shared<GoogleAnalytics4>("01234567-89AB-CDEF-0123-456789ABCDEF", 1, false,
                                                  AnalyticsEndpoint{server.Address(), "G-TEST000001", ""}));
  frame.At(100.0f);   // within five minutes: nothing
  frame.At(300.0f);   // exactly five: still nothing
  frame.At(301.0f);   // a keep-alive
  frame.At(500.0f);   // within five minutes of it
  frame.At(2500.0f);  // more than half an hour: a new page view
  frame.Detach();     // the end, and every request finished or stopped
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(Count(requests, "page_view"), 2u);
  EXPECT_EQ(Count(requests, "ScreenView"), 1u);
  EXPECT_EQ(Count(requests, "end"), 1u);
}

}  // namespace
