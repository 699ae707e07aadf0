// Page script's view of the registered control, run by the Windows Script Host: created by its
// ProgID, every member called through IDispatch by name, each answer checked. Prints one line
// per failed check and ends with status 1 when any failed.
var failures = 0;
var checks = 0;
function check(what, actual, expected) {
  checks++;
  if (actual !== expected) {
    WScript.Echo("FAIL " + what + ": got " + actual + " (" + typeof actual + "), want " +
                 expected + " (" + typeof expected + ")");
    failures++;
  }
}

var control = new ActiveXObject("QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1");
var NOT_FOUND = "\u67e5\u8be2\u8868\u9879\u4e0d\u5b58\u5728\u3002";
var CHECKING = "\u63a7\u4ef6\u66f4\u65b0\u68c0\u6d4b\u4e2d\uff0c\u8bf7\u7a0d\u5019";

check("DoMain before activation", control.DoMain, "");
check("RunPlugin", control.RunPlugin("example.com"), true);
check("DoMain after RunPlugin", control.DoMain, "example.com");
check("getPluginAvailable", control.getPluginAvailable(), true);

check("setItem", control.setItem("greeting", "\u4f60\u597d, world", false), true);
check("getItem", control.getItem("greeting", false), "\u4f60\u597d, world");
check("getItem of the other space", control.getItem("greeting", true), "");
check("getItem of a missing key", control.getItem("missing", false), "");
check("containsKey", control.containsKey("greeting", false), true);
control.getPluginLastErr(true);
check("containsKey of a missing key", control.containsKey("missing", false), false);
check("its last error", control.getPluginLastErr(true), NOT_FOUND);

// A number where text is expected, a string "0" where a boolean is expected.
check("setItem of numbers", control.setItem(12345, 678, "0"), true);
check("the number as key", control.getItem("12345", false), "678");
check("\"0\" is false", control.getItem("12345", true), "");

check("setLocalItem", control.setLocalItem("draft", "kept", true, 3600), true);
check("getLocalItem", control.getLocalItem("draft", true), "kept");
check("containsLocalKey", control.containsLocalKey("draft", true), true);
check("removeLocalItem", control.removeLocalItem("draft", true), true);
check("containsLocalKey after remove", control.containsLocalKey("draft", true), false);
check("getLocalItem after remove", control.getLocalItem("draft", true), "");

// Text the code page (936) cannot hold comes back whole: an emoji among other characters, an
// unpaired surrogate (script text is UTF-16, any of it), and an emoji across the edge of a long
// value's first two 4096-byte pieces.
var EMOJI = "\ud83d\ude00 \u2713 \u20ac \u4e2d\u6587 caf\u00e9 na\u00efve";
check("setItem of an emoji", control.setItem("emoji", EMOJI, false), true);
check("getItem of an emoji", control.getItem("emoji", false), EMOJI);
check("another emoji is another value", control.setItem("emoji2", "\ud83d\ude01", false), true);
check("getItem of another emoji", control.getItem("emoji2", false), "\ud83d\ude01");
var LONE = "a\ud800b\udc00";
check("setLocalItem of unpaired surrogates", control.setLocalItem("lone", LONE, true, 3600), true);
check("getLocalItem of unpaired surrogates", control.getLocalItem("lone", true), LONE);
var EDGE = new Array(4095).join("x") + "\ud83d\ude00 across the edge";
check("setItem of an emoji across the piece edge", control.setItem("edge", EDGE, true), true);
check("getItem of an emoji across the piece edge", control.getItem("edge", true), EDGE);
check("rewritten as text the code page holds", control.setItem("edge", "\u4e2d", true), true);
check("getItem of the rewrite", control.getItem("edge", true), "\u4e2d");
check("removeItem of the rewrite", control.removeItem("edge", true), true);
check("removeItem of an emoji", control.removeItem("emoji2", false), true);

check("removeItem", control.removeItem("greeting", false), true);
check("getItem after remove", control.getItem("greeting", false), "");
check("clear", control.clear(false), true);
check("getItem after clear", control.getItem("12345", false), "");
check("clearLocal", control.clearLocal(true), true);

// The key limit: 80 characters pass, 81 do not.
var key80 = new Array(81).join("k");
check("setItem with an 80-character key", control.setItem(key80, "v", true), true);
check("setItem with an 81-character key", control.setItem(key80 + "k", "v", true), false);

control.alertMsg();
check("getPluginLastErr keeps", control.getPluginLastErr(false), CHECKING);
check("getPluginLastErr clears", control.getPluginLastErr(true), CHECKING);
check("getPluginLastErr after clearing", control.getPluginLastErr(false), "");
check("GetActiveVersion", control.GetActiveVersion(), "101");

control.DoMain = "other.example";
check("DoMain written", control.DoMain, "other.example");
check("a second RunPlugin does nothing", control.RunPlugin("third.example"), true);
check("DoMain kept", control.DoMain, "other.example");

check("getSerialNumber is text", typeof control.getSerialNumber(), "string");
check("getMacNumber is text", typeof control.getMacNumber(), "string");
check("sendMsgToWendtalk without a messenger", control.sendMsgToWendtalk("user", "cmd"), 101);
check("openWendmark without the program", control.openWendmark("org", "command"), false);

var threw = false;
try {
  control.setItem("only one argument");
} catch (e) {
  threw = true;
}
check("a call with too few arguments throws", threw, true);

// Two more controls in this one process, as two frames of a page: each keeps its own domain,
// whichever activated last, and the first control's items stay its own.
check("the first control writes", control.setItem("own", "first control", false), true);
var frameA = new ActiveXObject("QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1");
var frameB = new ActiveXObject("QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1");
check("frame A activates", frameA.RunPlugin("a.frames.example"), true);
check("frame B activates", frameB.RunPlugin("b.frames.example"), true);
check("frame A writes after B activated", frameA.setItem("frame", "from A", false), true);
check("frame B writes", frameB.setItem("frame", "from B", false), true);
check("frame A reads its own", frameA.getItem("frame", false), "from A");
check("frame B reads its own", frameB.getItem("frame", false), "from B");
check("the first control still reads its own", control.getItem("own", false), "first control");
frameB = null;
CollectGarbage();
check("frame A after B went", frameA.getItem("frame", false), "from A");

WScript.Echo("control.js: " + (checks - failures) + " of " + checks + " checks passed");
WScript.Quit(failures ? 1 : 0);
