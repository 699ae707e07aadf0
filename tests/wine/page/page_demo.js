// The page script (ofcache-page.js, evaluated unchanged) driving the registered control, as the
// demo shows it: each call with its answer and the answer's type. Texts are printed as JSON with
// \u escapes (the demo turns them back into characters): Wine's script host has been seen to
// crash after writing Chinese text to the console.
//   cscript page_demo.js OFCACHE-PAGE.js
var fso = new ActiveXObject("Scripting.FileSystemObject");
var file = fso.OpenTextFile(WScript.Arguments(0), 1);
eval(file.ReadAll());
file.Close();

function shown(value) {
  if (typeof value != "string") {
    return String(value) + " (" + (value === null ? "null" : typeof value) + ")";
  }
  var out = '"';
  for (var i = 0; i < value.length; i++) {
    var c = value.charCodeAt(i);
    out += c < 32 || c > 126 ? "\\u" + ("000" + c.toString(16)).slice(-4) : value.charAt(i);
  }
  return out + '"';
}
function show(call, answer) {
  WScript.Echo(call + " -> " + shown(answer));
}

var control = new ActiveXObject("QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1");
control.RunPlugin("example.com");
var cache = QuorvaneCache.wrap(control);
show('cache.setItem("greeting", "\\u4f60\\u597d, page")',
     cache.setItem("greeting", "\u4f60\u597d, page"));
show('cache.getItem("greeting")', cache.getItem("greeting"));
show('cache.getItem("greeting", true)', cache.getItem("greeting", true));
show('cache.getItem("missing")', cache.getItem("missing"));
show("cache.lastError()", cache.lastError());
show('cache.containsKey("greeting")', cache.containsKey("greeting"));
show('cache.removeItem("greeting")', cache.removeItem("greeting"));
show('cache.setLocalItem("draft", "kept for an hour", 3600)',
     cache.setLocalItem("draft", "kept for an hour", 3600));
show('cache.getLocalItem("draft")', cache.getLocalItem("draft"));
show('cache.setLocalItem("stale", "x", -1)', cache.setLocalItem("stale", "x", -1));
show('cache.getLocalItem("stale")', cache.getLocalItem("stale"));
show("cache.lastError()", cache.lastError());
show("cache.clearLocal()", cache.clearLocal());
show("cache.available()", cache.available());
