// Power policies and sleep (powrprof), over the session's power interface (fernmoor_power.h).
#pragma once

#include "winbase.h"
#include "wintypes.h"

typedef LONG NTSTATUS;
#define STATUS_SUCCESS (static_cast<NTSTATUS>(0x00000000L))
#define STATUS_NOT_IMPLEMENTED (static_cast<NTSTATUS>(0xC0000002L))
#define STATUS_BUFFER_TOO_SMALL (static_cast<NTSTATUS>(0xC0000023L))

typedef enum _POWER_ACTION {
  PowerActionNone = 0,
  PowerActionReserved,
  PowerActionSleep,
  PowerActionHibernate,
  PowerActionShutdown,
  PowerActionShutdownReset,
  PowerActionShutdownOff,
  PowerActionWarmEject,
  PowerActionDisplayOff
} POWER_ACTION;

typedef enum _SYSTEM_POWER_STATE {
  PowerSystemUnspecified = 0,
  PowerSystemWorking = 1,
  PowerSystemSleeping1 = 2,
  PowerSystemSleeping2 = 3,
  PowerSystemSleeping3 = 4,
  PowerSystemHibernate = 5,
  PowerSystemShutdown = 6,
  PowerSystemMaximum = 7
} SYSTEM_POWER_STATE;

typedef struct {
  POWER_ACTION Action;
  DWORD Flags;
  DWORD EventCode;
} POWER_ACTION_POLICY;

typedef struct _USER_POWER_POLICY {
  ULONG Revision;
  POWER_ACTION_POLICY IdleAc;
  POWER_ACTION_POLICY IdleDc;
  ULONG IdleTimeoutAc;  // seconds, 0 never
  ULONG IdleTimeoutDc;
  UCHAR IdleSensitivityAc;
  UCHAR IdleSensitivityDc;
  UCHAR ThrottlePolicyAc;
  UCHAR ThrottlePolicyDc;
  SYSTEM_POWER_STATE MaxSleepAc;
  SYSTEM_POWER_STATE MaxSleepDc;
  ULONG Reserved[2];
  ULONG VideoTimeoutAc;  // seconds, 0 never
  ULONG VideoTimeoutDc;
  ULONG SpindownTimeoutAc;
  ULONG SpindownTimeoutDc;
  BOOLEAN OptimizeForPowerAc;
  BOOLEAN OptimizeForPowerDc;
  UCHAR FanThrottleToleranceAc;
  UCHAR FanThrottleToleranceDc;
  UCHAR ForcedThrottleAc;
  UCHAR ForcedThrottleDc;
} USER_POWER_POLICY, *PUSER_POWER_POLICY;

typedef struct _MACHINE_POWER_POLICY {
  ULONG Revision;
  SYSTEM_POWER_STATE MinSleepAc;
  SYSTEM_POWER_STATE MinSleepDc;
  SYSTEM_POWER_STATE ReducedLatencySleepAc;
  SYSTEM_POWER_STATE ReducedLatencySleepDc;
  ULONG DozeTimeoutAc;
  ULONG DozeTimeoutDc;
  ULONG DozeS4TimeoutAc;
  ULONG DozeS4TimeoutDc;
  UCHAR MinThrottleAc;
  UCHAR MinThrottleDc;
  UCHAR pad1[2];
  POWER_ACTION_POLICY OverThrottledAc;
  POWER_ACTION_POLICY OverThrottledDc;
} MACHINE_POWER_POLICY, *PMACHINE_POWER_POLICY;

typedef struct _POWER_POLICY {
  USER_POWER_POLICY user;
  MACHINE_POWER_POLICY mach;
} POWER_POLICY, *PPOWER_POLICY;

typedef struct _GLOBAL_USER_POWER_POLICY {
  ULONG Revision;
  POWER_ACTION_POLICY PowerButtonAc;
  POWER_ACTION_POLICY PowerButtonDc;
  POWER_ACTION_POLICY SleepButtonAc;
  POWER_ACTION_POLICY SleepButtonDc;
  POWER_ACTION_POLICY LidCloseAc;
  POWER_ACTION_POLICY LidCloseDc;
  ULONG GlobalFlags;
} GLOBAL_USER_POWER_POLICY;

typedef struct _GLOBAL_MACHINE_POWER_POLICY {
  ULONG Revision;
  SYSTEM_POWER_STATE LidOpenWakeAc;
  SYSTEM_POWER_STATE LidOpenWakeDc;
  ULONG BroadcastCapacityResolution;
} GLOBAL_MACHINE_POWER_POLICY;

typedef struct _GLOBAL_POWER_POLICY {
  GLOBAL_USER_POWER_POLICY user;
  GLOBAL_MACHINE_POWER_POLICY mach;
} GLOBAL_POWER_POLICY, *PGLOBAL_POWER_POLICY;

// The session's idle time-outs (the same on AC and on battery): VideoTimeout from the display's power-off
// time-out, IdleTimeout from the login manager's idle action when it is to sleep; idle actions are sleep.
BOOLEAN GetCurrentPowerPolicies(PGLOBAL_POWER_POLICY globalPolicy, PPOWER_POLICY powerPolicy);
// Asks the session to suspend (hibernate with the first argument); FALSE with the error when refused.
BOOLEAN SetSuspendState(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeupEventsDisabled);

typedef enum _POWER_INFORMATION_LEVEL {
  SystemPowerPolicyAc = 0,
  SystemPowerPolicyDc = 1,
  ProcessorInformation = 11,
  SystemBatteryState = 5,
} POWER_INFORMATION_LEVEL;

typedef struct _PROCESSOR_POWER_INFORMATION {
  ULONG Number;
  ULONG MaxMhz;
  ULONG CurrentMhz;
  ULONG MhzLimit;
  ULONG MaxIdleState;
  ULONG CurrentIdleState;
} PROCESSOR_POWER_INFORMATION, *PPROCESSOR_POWER_INFORMATION;

// ProcessorInformation only: one record per processor from /sys/devices/system/cpu/cpuN/cpufreq
// (STATUS_NOT_IMPLEMENTED where the kernel has no frequency data; other levels too).
NTSTATUS CallNtPowerInformation(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputLength, PVOID output,
                                ULONG outputLength);
