// The dispatch ids of the control's script members. The control's type library
// (src/activex/QuorvaneOfflineCache.idl) and its member list (control_members.cpp) both take
// them from here, so the ids a client reads from the library are the ids the control answers.
// Plain #defines: widl's preprocessor reads this file as well as the C++ compilers do.
#pragma once

#define OFC_DISPID_DoMain 1
#define OFC_DISPID_setItem 2
#define OFC_DISPID_setLocalItem 3
#define OFC_DISPID_getItem 4
#define OFC_DISPID_removeItem 5
#define OFC_DISPID_clear 6
#define OFC_DISPID_containsKey 7
#define OFC_DISPID_getLocalItem 8
#define OFC_DISPID_removeLocalItem 9
#define OFC_DISPID_clearLocal 10
#define OFC_DISPID_containsLocalKey 11
#define OFC_DISPID_RunPlugin 12
#define OFC_DISPID_getPluginAvailable 13
#define OFC_DISPID_alertMsg 14
#define OFC_DISPID_getPluginLastErr 15
#define OFC_DISPID_getSerialNumber 16
#define OFC_DISPID_getMacNumber 17
#define OFC_DISPID_openBookingForm 18
#define OFC_DISPID_openWendmark 19
#define OFC_DISPID_sendMsgToWendtalk 20
#define OFC_DISPID_GetActiveVersion 21
#define OFC_DISPID_getKeys 22
#define OFC_DISPID_getLocalKeys 23
