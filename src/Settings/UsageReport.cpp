/*
 * Both functions are empty, so calls to them have no effect.
 */
#include "UsageReport.h"

void ReportSettingsSession(const CSettingsDlg &) {}

void SendUsageEvent(const char *) {}
