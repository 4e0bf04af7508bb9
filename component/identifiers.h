// The names under which the automation runtime knows the component: its one
// class, its own dispatch interface, the programmatic identifiers and the
// description written at registration. The dispatch members are in the
// platform-neutral member table (requests/members.h).
//
// Constants only; safe from any thread.
#pragma once

#include <windows.h>

namespace orzu {

// {3B7683D7-1294-4664-A582-72B2792EC82E}: the only class the library serves.
inline constexpr CLSID kVelmoraOrzuClassId = {
    0x3B7683D7, 0x1294, 0x4664, {0xA5, 0x82, 0x72, 0xB2, 0x79, 0x2E, 0xC8, 0x2E}};

// {8E9951B9-27C1-433A-B476-DA0E5FEB643D}: the component's own dispatch
// interface identifier, answered beside IUnknown and IDispatch.
inline constexpr IID kVelmoraOrzuInterfaceId = {
    0x8E9951B9, 0x27C1, 0x433A, {0xB4, 0x76, 0xDA, 0x0E, 0x5F, 0xEB, 0x64, 0x3D}};

inline constexpr wchar_t kClassDescription[] = L"VelmoraORZU Search COM Component";
inline constexpr wchar_t kVersionedProgId[] = L"Velmora.ORZU.1";
inline constexpr wchar_t kVersionIndependentProgId[] = L"Velmora.ORZU";
inline constexpr wchar_t kThreadingModel[] = L"Both";

}  // namespace orzu
