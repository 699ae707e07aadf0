' Page script's view of the registered control in VBScript, run by the Windows Script Host: the
' automation types of the answers (VarType, CInt), which JScript cannot tell apart. Prints one
' line per failed check and ends with status 1 when any failed.
Option Explicit
Dim failures, checks, control
failures = 0
checks = 0

Sub Check(what, actual, expected)
  checks = checks + 1
  If VarType(actual) <> VarType(expected) Or actual <> expected Then
    WScript.Echo "FAIL " & what & ": got " & actual & " (type " & VarType(actual) & _
                 "), want " & expected & " (type " & VarType(expected) & ")"
    failures = failures + 1
  End If
End Sub

Set control = CreateObject("QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1")
Call Check("RunPlugin", control.RunPlugin("example.com"), True)

Dim stored
stored = control.setItem("vb", "value", False)
' setItem answers the store's 1, not the automation -1.
Call Check("VarType of setItem", VarType(stored), vbBoolean)
Call Check("CInt of setItem", CInt(stored), 1)
If stored Then
  Call Check("setItem reads as true", True, True)
Else
  Call Check("setItem reads as true", False, True)
End If
Call Check("CInt of setLocalItem", CInt(control.setLocalItem("vbl", "x", False, 60)), 1)
Call Check("CInt of containsKey", CInt(control.containsKey("vb", False)), -1)
Call Check("CInt of removeItem", CInt(control.removeItem("vb", False)), -1)
Call Check("CInt of a false answer", CInt(control.containsKey("vb", False)), 0)

Dim missing
missing = control.getItem("missing", False)
Call Check("VarType of getItem", VarType(missing), vbString)
Call Check("getItem of a missing key", missing, "")
Call Check("Len of it", Len(missing), CLng(0))
Call Check("getItem", control.getLocalItem("vbl", False), "x")

Dim code
code = control.sendMsgToWendtalk("user", "cmd")
Call Check("VarType of sendMsgToWendtalk", VarType(code), vbLong)
Call Check("sendMsgToWendtalk without a messenger", code, CLng(101))

' A number where text is expected, a string "0" where a boolean is expected.
Call Check("setItem of numbers", CInt(control.setItem(7, 8, "0")), 1)
Call Check("the number as key", control.getItem("7", False), "8")

control.DoMain = "vb.example"
Call Check("DoMain", control.DoMain, "vb.example")
Call Check("GetActiveVersion", control.GetActiveVersion(), "101")

WScript.Echo "control.vbs: " & (checks - failures) & " of " & checks & " checks passed"
WScript.Quit failures
