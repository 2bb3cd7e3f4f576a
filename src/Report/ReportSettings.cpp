/*
 * Fills the analytics and mail settings from named values under one machine-wide registry key;
 * nothing is cached, so each call reads them anew.
 */
#include "Engine/Report/ReportSettings.h"

#include "Engine/Utils/RegistryHelpers.h"

namespace {

// An unreadable value becomes an empty text, not an error.
std::string ReadSetting(const char *name) {
  std::string text;
  if (FAILED(ReadRegistryString(HKEY_LOCAL_MACHINE, "Software\\Veltmark", name, text, true))) return "";
  return text;
}

}  // namespace

AnalyticsEndpoint ReadAnalyticsEndpoint() {
  AnalyticsEndpoint endpoint;
  endpoint.collector = ReadSetting("AnalyticsCollector");
  endpoint.measurementId = ReadSetting("AnalyticsMeasurementId");
  endpoint.origin = ReadSetting("AnalyticsOrigin");
  return endpoint;
}

// caFile is not read here and keeps the default of the struct.
MailSettings ReadMailSettings() {
  MailSettings mail;
  mail.server = ReadSetting("ReportMailServer");
  mail.senderAddress = ReadSetting("ReportMailFrom");
  mail.senderName = ReadSetting("ReportMailFromName");
  mail.recipient = ReadSetting("ReportMailTo");
  return mail;
}
