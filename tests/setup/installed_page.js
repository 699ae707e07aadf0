// A page script's use of the installed control, run by the Windows Script Host: the control is
// created by its ProgID alone, as the registration that the setup started left it, and a local
// item of the no-domain space, which never expires, is stored or read in the installed store.
//   cscript //nologo installed_page.js store KEY VALUE   setLocalItem, then getLocalItem
//   cscript //nologo installed_page.js read KEY          getLocalItem
// Prints one line per call, "name(KEY) = answer", and the last-error text at the end; the lines
// come in the console's code page.
var args = WScript.Arguments;
var control = new ActiveXObject("QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1");
// A page names its domain before it uses the store; the item itself is kept without one.
control.RunPlugin("example.com");

var key = args(1);
if (args(0) === "store") {
  WScript.Echo("setLocalItem(" + key + ") = " + control.setLocalItem(key, args(2), true, 0));
}
WScript.Echo("getLocalItem(" + key + ") = " + control.getLocalItem(key, true));
WScript.Echo("lastErr = " + control.getPluginLastErr(true));
