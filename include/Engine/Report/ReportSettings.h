// Where usage reports and error reports go. None of it has a default: with a value unset nothing is sent there.
#pragma once

#include <string>

// The analytics collector: its address ("https://host[:port]" or a bare host name; plain "http://" only for a
// collector on this machine), the measurement id and the origin named in the requests' header.
struct AnalyticsEndpoint {
  std::string collector;
  std::string measurementId;
  std::string origin;

  bool IsSet() const { return !collector.empty() && !measurementId.empty(); }
};

// The error-report mail: the server ("host" or "host:port", port 25 by default), sender and recipient. The CA
// file, when given, is the only authority a server's certificate is checked against (else the system's).
struct MailSettings {
  std::string server;
  std::string senderAddress;
  std::string senderName;
  std::string recipient;
  std::string caFile;

  bool IsSet() const { return !server.empty() && !recipient.empty() && !senderAddress.empty(); }
};

// The values under HKEY_LOCAL_MACHINE "Software\Veltmark": AnalyticsCollector, AnalyticsMeasurementId,
// AnalyticsOrigin; ReportMailServer, ReportMailFrom, ReportMailFromName, ReportMailTo.
AnalyticsEndpoint ReadAnalyticsEndpoint();
MailSettings ReadMailSettings();
