// The settings program's usage report. Its analytics client belongs to the internet family's work that is not
// here yet: until then the report sends nothing and keeps no client.
#pragma once

class CSettingsDlg;

// Called once the adapters are known, when at least one was found.
void ReportSettingsSession(const CSettingsDlg &dialog);
// An event through the client made by ReportSettingsSession; nothing without one.
void SendUsageEvent(const char *name);
