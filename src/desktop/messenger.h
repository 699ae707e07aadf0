// The companion messenger (wendtalk.exe): whether it runs, who is signed in, and the command
// message it receives. main.ini in the companion folder says which windows are the messenger's
// ([Config] ImHwnd, Hwnd) and who is signed in (UserId); every call reads it afresh.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/companion.h"

namespace ofc {

constexpr int kMessageSent = 100;
constexpr int kMessengerNotRunning = 101;
constexpr int kOtherUserSignedIn = 102;

constexpr uint32_t kCommandMessageData = 727;      // dwData of the command message
constexpr size_t kNpapiCommandRecordBytes = 4096;  // the cbData the NPAPI flavour declares
constexpr size_t kNpapiCommandMaxUnits = 1023;

// A process named "wendtalk.exe", ignoring case, is running.
bool isMessengerRunning(const Companion& companion);
// The ImHwnd window has a title: NPAPI, any of its first 128 characters; ActiveX, something
// besides white space in its first 80.
bool isMessengerWindowAlive(const Companion& companion);
// UserId is userId: exactly (ActiveX) or ignoring the case of ASCII letters (NPAPI).
bool isSameUser(const Companion& companion, const std::string& userId);
// Hwnd read as a signed 32-bit decimal number, saturated as strtol does; 0 when it is no number.
WindowHandle readTargetWindow(const Companion& companion);

// The bytes of the copy-data record of a command: ActiveX, its UTF-16 text with the end, exactly
// (length + 1) * 2 bytes; NPAPI, the first 4096 bytes of a zeroed 8192-byte buffer holding the
// UTF-16 form of the command's ANSI text, at most 1023 characters of it.
std::string commandRecordBytes(const Companion& companion, const std::string& command);

// 101 when the messenger neither runs nor has a live window; 102 when another user is signed in;
// otherwise sends the command message to the Hwnd window and answers 100, whether or not it
// arrived.
int sendMsgToWendtalk(const Companion& companion, const std::string& strUserId,
                      const std::string& strCommand);

}  // namespace ofc
