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

' The key lists: one text, the keys joined by Chr(0), that Split takes apart at once.
Dim keys
Call Check("the no-domain space emptied", CInt(control.clear(True)), -1)
Call Check("an empty list is empty text", control.getKeys(True), "")
Call Check("two no-domain items", CInt(control.setItem("vb1", "a", True)) + _
           CInt(control.setItem("vb2", "b", True)), 2)
keys = Split(control.getKeys(True), Chr(0))
Call Check("Split gives both", UBound(keys), CLng(1))
Call Check("in the order stored", keys(0) & "," & keys(1), "vb1,vb2")
Call Check("a value with Chr(0)", CInt(control.setItem("vb0", "a" & Chr(0) & "b", True)), 1)
Call Check("comes back whole", control.getItem("vb0", True), "a" & Chr(0) & "b")
Call Check("a key with Chr(0)", CInt(control.setItem("vb" & Chr(0) & "1", "x", True)), 0)
Call Check("leaves vb1 alone", control.getItem("vb1", True), "a")
Call Check("clear", CInt(control.clear(True)), -1)

control.DoMain = "vb.example"
Call Check("DoMain", control.DoMain, "vb.example")
Call Check("GetActiveVersion", control.GetActiveVersion(), "101")

WScript.Echo "control.vbs: " & (checks - failures) & " of " & checks & " checks passed"
WScript.Quit failures
