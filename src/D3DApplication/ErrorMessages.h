// The texts of the frame's error message boxes, by error code.
#pragma once

#include <functional>
#include <string>

#include <windows.h>

// Frame error codes beside the system's.
constexpr HRESULT D3DAPPERR_NODIRECT3D = static_cast<HRESULT>(0x82000001);
constexpr HRESULT D3DAPPERR_NOCOMPATIBLEDEVICES = static_cast<HRESULT>(0x82000003);
constexpr HRESULT D3DAPPERR_NOWINDOWABLEDEVICES = static_cast<HRESULT>(0x82000004);
constexpr HRESULT D3DAPPERR_NOHARDWAREDEVICE = static_cast<HRESULT>(0x82000005);
constexpr HRESULT D3DAPPERR_HALNOTCOMPATIBLE = static_cast<HRESULT>(0x82000006);
constexpr HRESULT D3DAPPERR_NOWINDOWEDHAL = static_cast<HRESULT>(0x82000007);
constexpr HRESULT D3DAPPERR_NODESKTOPHAL = static_cast<HRESULT>(0x82000008);
constexpr HRESULT D3DAPPERR_NOHALTHISMODE = static_cast<HRESULT>(0x82000009);
constexpr HRESULT D3DAPPERR_NONZEROREFCOUNT = static_cast<HRESULT>(0x8200000A);
constexpr HRESULT D3DAPPERR_MEDIANOTFOUND = static_cast<HRESULT>(0x8200000B);
constexpr HRESULT D3DAPPERR_RESETFAILED = static_cast<HRESULT>(0x8200000C);
constexpr HRESULT D3DAPPERR_WALLPAPERFAILED = static_cast<HRESULT>(0x8200000D);

// Where the product sends users who need help, and its support address.
extern const char *const PRODUCT_HELP_PAGE;
extern const char *const PRODUCT_SUPPORT_MAIL;

struct ErrorText {
  std::string text;
  bool translated = false;
};

// The code's own text and whether it goes through the translation.
ErrorText GetErrorText(HRESULT code);

// The whole message of a box: the code's text (translated where marked), an empty line and the
// translated closing sentence.
std::string ComposeErrorMessage(HRESULT code, const std::function<std::string(const std::string &)> &translate);
