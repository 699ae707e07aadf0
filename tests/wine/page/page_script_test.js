// The page script (ofcache-page.js, evaluated unchanged) under the Windows Script Host's JScript,
// the engine family of Internet Explorer:
//   cscript page_script_test.js OFCACHE-PAGE.js NPAPI_STAND_IN.js OFFLINE-FORM.html
// Every wrapped method against the registered control, created by its ProgID, and against a
// stand-in with the NPAPI plug-in's answers (on an allowed page and on a page the site-lock
// refuses); create() with stand-in documents of both kinds of browser; the example page's script
// over both. Prints one line per failed
// check, the stand-ins' calls (for the caller to make of the real plug-in), and ends with a count
// of the checks that passed.
var fso = new ActiveXObject("Scripting.FileSystemObject");
var shell = new ActiveXObject("WScript.Shell");

function readText(path) {
  var file = fso.OpenTextFile(path, 1);
  var text = file.ReadAll();
  file.Close();
  return text;
}

// Evaluated at the top level, so that their declarations are this script's globals, as a
// page's script elements share theirs.
eval(readText(WScript.Arguments(0)));
eval(readText(WScript.Arguments(1)));

var PROG_ID = "QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1";
var NOT_FOUND = "\u67e5\u8be2\u8868\u9879\u4e0d\u5b58\u5728\u3002";
var EXPIRED = "\u64cd\u4f5c\u8d85\u65f6\u2026\u2026";
var UPDATING = "\u63a7\u4ef6\u66f4\u65b0\u4e2d\uff0c\u8bf7\u7a0d\u540e";
// The site-lock's refusal of a page of evil.net.
var REFUSED = "\u5f53\u524d\u7f51\u9875\uff08evil.net\uff09\u4e0d\u5728\u5141\u8bb8" +
              "\u4f7f\u7528\u672c\u63d2\u4ef6\u7684\u7ad9\u70b9\u4e4b\u5217\uff0c\u63d2\u4ef6" +
              "\u62d2\u7edd\u670d\u52a1\u3002";
var GREETING = "\u4f60\u597d, world";
var KEY_WITH_NUL = "\u952e\u540d\u542b\u6709\u7a7a\u5b57\u7b26\uff08U+0000\uff09\uff0c" +
                   "\u63d2\u4ef6\u62d2\u7edd\u5904\u7406\u3002";

var failures = 0;
var checks = 0;
// Texts are shown as JSON, ASCII only: Wine's script host has been seen to crash some calls after
// it wrote a line with Chinese text to the console.
function shown(value) {
  return (typeof value == "string" ? jsonText(value.slice(0, 60)) : String(value)) + " (" +
         (value === null ? "null" : typeof value) + ")";
}
function check(what, actual, expected) {
  checks++;
  if (actual !== expected) {
    WScript.Echo("FAIL " + what + ": got " + shown(actual) + ", want " + shown(expected));
    failures++;
  }
}

// A table of [what, call, expected]; expected may differ per flavour ({activex: .., npapi: ..}).
// A call that throws fails its check with the error's text: Wine's script host would end the
// script without a word.
function runCases(flavour, cases) {
  for (var i = 0; i < cases.length; i++) {
    var what = flavour + ": " + cases[i][0];
    var expected = cases[i][2];
    if (expected !== null && typeof expected == "object") expected = expected[flavour];
    try {
      check(what, cases[i][1](), expected);
    } catch (e) {
      checks++;
      failures++;
      WScript.Echo("FAIL " + what + ": threw " + e.message + " (" + (e.number & 0xFFFF) + ")");
    }
  }
}

var LONG_VALUE = (function () {
  var text = "";
  while (text.length < 6000) text += "\u957f\u503c long value 0123456789 ";
  return text;
})();
var KEY_80 = new Array(81).join("k");

// An answer that should be an array of strings, as text: "[a,b]", or what else it is.
function list(answer) {
  if (!(answer instanceof Array)) return "not an array: " + shown(answer);
  for (var i = 0; i < answer.length; i++) {
    if (typeof answer[i] != "string") return "not all strings: " + shown(answer[i]);
  }
  return "[" + answer.join(",") + "]";
}

// What a call throws: "TypeError", another error's text, or "nothing".
function thrown(call) {
  try {
    call();
  } catch (e) {
    return e instanceof TypeError ? "TypeError" : "another error: " + e.message;
  }
  return "nothing";
}

// Web Storage's rule: a call without its key (or the set methods' value) throws a TypeError and
// reaches nothing; null and undefined given as such are texts.
function missingArgumentCases(cache) {
  return [
    ["nothing kept yet", function () { return list(cache.keys()); }, "[]"],
    ["no local item yet", function () { return list(cache.localKeys()); }, "[]"],
    ["setItem()", function () { return thrown(function () { cache.setItem(); }); }, "TypeError"],
    ["setItem(key)", function () { return thrown(function () { cache.setItem("a"); }); },
     "TypeError"],
    ["getItem()", function () { return thrown(function () { cache.getItem(); }); }, "TypeError"],
    ["removeItem()", function () { return thrown(function () { cache.removeItem(); }); },
     "TypeError"],
    ["containsKey()", function () { return thrown(function () { cache.containsKey(); }); },
     "TypeError"],
    ["setLocalItem()", function () { return thrown(function () { cache.setLocalItem(); }); },
     "TypeError"],
    ["setLocalItem(key)",
     function () { return thrown(function () { cache.setLocalItem("a"); }); }, "TypeError"],
    ["getLocalItem()", function () { return thrown(function () { cache.getLocalItem(); }); },
     "TypeError"],
    ["removeLocalItem()",
     function () { return thrown(function () { cache.removeLocalItem(); }); }, "TypeError"],
    ["containsLocalKey()",
     function () { return thrown(function () { cache.containsLocalKey(); }); }, "TypeError"],
    ["nothing was stored", function () { return list(cache.keys()); }, "[]"],
    ["no local item either", function () { return list(cache.localKeys()); }, "[]"],
    ["setItem(undefined, null) is given both",
     function () { return cache.setItem(undefined, null); }, true],
    ["and stores \"null\" under \"undefined\"",
     function () { return cache.getItem("undefined"); }, "null"],
    ["removeItem(undefined)", function () { return cache.removeItem(undefined); }, true],
    ["the store is empty again", function () { return list(cache.keys()); }, "[]"]
  ];
}

// What every page meets, in both flavours: answers, their types and the lastError() texts.
function itemCases(cache) {
  function lastError() {
    return cache.lastError();
  }
  return [
    ["setItem", function () { return cache.setItem("greeting", GREETING); }, true],
    ["getItem gives the text back", function () { return cache.getItem("greeting"); }, GREETING],
    ["global defaults to false", function () { return cache.getItem("greeting", false); },
     GREETING],
    ["the no-domain space is another", function () { return cache.getItem("greeting", true); },
     null],
    ["a missing item is null", function () { return cache.getItem("missing"); }, null],
    ["lastError() says it is missing", lastError, NOT_FOUND],
    ["an empty value", function () { return cache.setItem("empty", ""); }, true],
    ["an empty value reads as empty text", function () { return cache.getItem("empty"); }, ""],
    ["a call that succeeds leaves no error", lastError, ""],
    ["a long value", function () { return cache.setItem("long", LONG_VALUE, true); }, true],
    ["a long value comes back whole", function () { return cache.getItem("long", true); },
     LONG_VALUE],
    ["numbers go in as text", function () { return cache.setItem(12345, 678); }, true],
    ["and come back as text", function () { return cache.getItem("12345"); }, "678"],
    ["a value with U+0000", function () { return cache.setItem("nul", "foo\u0000bar"); }, true],
    ["comes back whole", function () { return cache.getItem("nul"); }, "foo\u0000bar"],
    ["a key with U+0000 is refused",
     function () { return cache.setItem("nul\u0000key", "other"); }, false],
    ["lastError() says why", lastError, KEY_WITH_NUL],
    ["the item its cut would reach is untouched", function () { return cache.getItem("nul"); },
     "foo\u0000bar"],
    ["getItem of such a key is null", function () { return cache.getItem("nul\u0000key"); },
     null],
    ["and says why", lastError, KEY_WITH_NUL],
    ["removeItem of such a key", function () { return cache.removeItem("nul\u0000key"); },
     false],
    ["containsKey of such a key", function () { return cache.containsKey("nul\u0000key"); },
     false],
    ["the item is still there", function () { return cache.getItem("nul"); }, "foo\u0000bar"],
    ["keys in the order first stored", function () { return list(cache.keys()); },
     "[greeting,empty,12345,nul]"],
    ["keys of the no-domain space", function () { return list(cache.keys(true)); }, "[long]"],
    ["a rewrite keeps its place", function () { return cache.setItem("greeting", GREETING); },
     true],
    ["removeItem(\"nul\")", function () { return cache.removeItem("nul"); }, true],
    ["keys after both", function () { return list(cache.keys()); }, "[greeting,empty,12345]"],
    ["no local keys among them", function () { return list(cache.localKeys()); }, "[]"],
    ["containsKey", function () { return cache.containsKey("greeting"); }, true],
    ["containsKey of a missing key", function () { return cache.containsKey("missing"); }, false],
    ["containsKey of a missing key says why", lastError, {activex: NOT_FOUND, npapi: ""}],
    ["removeItem", function () { return cache.removeItem("greeting"); }, true],
    ["getItem after removeItem", function () { return cache.getItem("greeting"); }, null],
    ["removeItem of a missing key", function () { return cache.removeItem("missing"); }, true],
    ["an 80-character key", function () { return cache.setItem(KEY_80, "v"); }, true],
    ["an 81-character key", function () { return cache.setItem(KEY_80 + "k", "v"); }, false],
    ["a refused key leaves no error text", lastError, ""],
    ["clear", function () { return cache.clear(); }, true],
    ["clear took the domain's items", function () { return cache.getItem("12345"); }, null],
    ["clear kept the no-domain space", function () { return cache.getItem("long", true); },
     LONG_VALUE],
    ["clear(true)", function () { return cache.clear(true); }, true],
    ["clear(true) took the no-domain space", function () { return cache.getItem("long", true); },
     null],

    ["setLocalItem", function () { return cache.setLocalItem("draft", "kept", 3600); }, true],
    ["getLocalItem", function () { return cache.getLocalItem("draft"); }, "kept"],
    ["containsLocalKey", function () { return cache.containsLocalKey("draft"); }, true],
    ["a local item is no session item", function () { return cache.getItem("draft"); }, null],
    ["getLocalItem of the no-domain space",
     function () { return cache.getLocalItem("draft", true); }, null],
    ["setLocalItem without a lifetime", function () { return cache.setLocalItem("forever", "v"); },
     true],
    ["keeps the item", function () { return cache.getLocalItem("forever"); }, "v"],
    ["localKeys", function () { return list(cache.localKeys()); }, "[draft,forever]"],
    ["a local value with U+0000",
     function () { return cache.setLocalItem("nul", "\u0000", 60); }, true],
    ["comes back whole", function () { return cache.getLocalItem("nul"); }, "\u0000"],
    ["getLocalItem of a key with U+0000",
     function () { return cache.getLocalItem("nul\u0000"); }, null],
    ["says why", lastError, KEY_WITH_NUL],
    ["removeLocalItem(\"nul\")", function () { return cache.removeLocalItem("nul"); }, true],
    ["setLocalItem in the no-domain space",
     function () { return cache.setLocalItem("shared", "\u5171\u4eab", 60, true); }, true],
    ["getLocalItem of the no-domain space",
     function () { return cache.getLocalItem("shared", true); }, "\u5171\u4eab"],
    ["localKeys of the no-domain space", function () { return list(cache.localKeys(true)); },
     "[shared]"],
    ["removeLocalItem", function () { return cache.removeLocalItem("draft"); }, true],
    ["getLocalItem after removeLocalItem", function () { return cache.getLocalItem("draft"); },
     null],
    ["lastError() says it is missing", lastError, NOT_FOUND],
    ["containsLocalKey after removeLocalItem",
     function () { return cache.containsLocalKey("draft"); }, false],
    ["removeLocalItem of a missing key", function () { return cache.removeLocalItem("missing"); },
     {activex: true, npapi: false}],
    ["clearLocal", function () { return cache.clearLocal(); }, true],
    ["clearLocal took the domain's items", function () { return cache.getLocalItem("forever"); },
     null],
    ["clearLocal kept the no-domain space",
     function () { return cache.getLocalItem("shared", true); }, "\u5171\u4eab"],
    ["clearLocal(true)", function () { return cache.clearLocal(true); }, true],
    ["clearLocal(true) took the no-domain space",
     function () { return cache.getLocalItem("shared", true); }, null],
    ["no local keys left", function () { return list(cache.localKeys(true)); }, "[]"],
    ["available", function () { return cache.available(); }, true]
  ];
}

// The store folder the control uses, and its ofcache.ini, where the update state lives.
var storeIni = shell.Environment("PROCESS").Item("APPDATA") + "\\Quorvane\\Plugin\\ofcache.ini";
function writeUpdateState(status) {
  var file = fso.CreateTextFile(storeIni, true);
  file.Write("[webcontrols]\r\nstatus=" + status + "\r\n");
  file.Close();
}

// The control: activated through RunPlugin, as a page without the control's window would be.
var control = new ActiveXObject(PROG_ID);
check("activex: RunPlugin", control.RunPlugin("example.com"), true);
var controlCache = QuorvaneCache.wrap(control);
runCases("activex", missingArgumentCases(controlCache));
runCases("activex", itemCases(controlCache));
runCases("activex", [
  // The control counts an item as expired from the second it was written when its lifetime is
  // negative: the one expiry a test can meet without waiting.
  ["an expired item", function () { return controlCache.setLocalItem("stale", "x", -1); }, true],
  ["reads as null", function () { return controlCache.getLocalItem("stale"); }, null],
  ["lastError() says it expired", function () { return controlCache.lastError(); }, EXPIRED],
  ["localKeys leaves it out", function () { return list(controlCache.localKeys()); }, "[]"],
  ["two items",
   function () { return controlCache.setItem("x", "1") && controlCache.setItem("y", "2"); }, true],
  ["the control's own answer is one text", function () { return control.getKeys(false); },
   "x\u0000y"],
  ["which keys() splits", function () { return list(controlCache.keys()); }, "[x,y]"],
  ["containsLocalKey of an expired item",
   function () { return controlCache.containsLocalKey("stale"); }, false],
  // A refusal is no missing item: its empty answer passes through with its own text.
  ["while an update runs", function () { writeUpdateState(3); return controlCache.getItem("x"); },
   ""],
  ["lastError() says why", function () { return controlCache.lastError(); }, UPDATING],
  ["setItem is refused", function () { return controlCache.setItem("x", "y"); }, false],
  ["available", function () { return controlCache.available(); }, false],
  ["after the update", function () { writeUpdateState(0); return controlCache.available(); }, true]
]);

// The NPAPI plug-in's answers, through the stand-in.
// The stand-in's last logged call of that method.
function lastLogged(standIn, name) {
  for (var i = standIn.log.length - 1; i >= 0; i--) {
    if (standIn.log[i].call[0] == name) return standIn.log[i];
  }
  return {notices: ["never called"]};
}

var standIn = new NpapiStandIn();
var standInCache = QuorvaneCache.wrap(standIn);
runCases("npapi", [
  ["wrap() asks for no message boxes", function () { return standIn.QuietNotices; }, true]
]);
runCases("npapi", missingArgumentCases(standInCache));
runCases("npapi", itemCases(standInCache));
// A missing item, quiet and then as a page that takes the boxes back sees it: the real plug-in
// must show the box then, and only then.
runCases("npapi", [
  ["quiet: a missing item", function () { return standInCache.getItem("missing"); }, null],
  ["no box", function () { return lastLogged(standIn, "getItem").notices.length; }, 0],
  ["QuietNotices false brings the boxes back",
   function () { standIn.QuietNotices = false; return standInCache.getItem("missing"); }, null],
  ["and the box shows", function () { return lastLogged(standIn, "getItem").notices.length; }, 1],
  ["lastError() as with the box", function () { return standInCache.lastError(); }, NOT_FOUND]
]);

// A page the site-lock refuses: reads stay "" (no item is missing: nothing was looked at), and
// lastError() gives the refusal.
var refusingStandIn = new RefusingNpapiStandIn(REFUSED);
var refused = QuorvaneCache.wrap(refusingStandIn);
runCases("refused", [
  ["available", function () { return refused.available(); }, false],
  ["lastError() says why", function () { return refused.lastError(); }, REFUSED],
  ["getItem", function () { return refused.getItem("greeting"); }, ""],
  ["getLocalItem", function () { return refused.getLocalItem("draft", true); }, ""],
  ["setItem", function () { return refused.setItem("greeting", "x"); }, false],
  ["setLocalItem", function () { return refused.setLocalItem("draft", "x", 60); }, false],
  ["containsKey", function () { return refused.containsKey("greeting"); }, false],
  ["removeLocalItem", function () { return refused.removeLocalItem("draft"); }, false],
  ["clear", function () { return refused.clear(); }, false],
  ["clearLocal", function () { return refused.clearLocal(true); }, false],
  ["keys", function () { return list(refused.keys()); }, "[]"],
  ["localKeys", function () { return list(refused.localKeys(true)); }, "[]"],
  ["lastError() still says why", function () { return refused.lastError(); }, REFUSED]
]);

// create() in documents of either kind of browser. The document is a stand-in; the element its
// markup makes is the given plug-in object (or one without the plug-in's members).
function fakeDocument(win, element) {
  var doc = {location: {hostname: "pages.example.com"}, holders: [], element: element};
  doc.body = {
    children: [],
    appendChild: function (child) {
      this.children.push(child);
      return child;
    },
    removeChild: function (child) {
      var kept = [];
      for (var i = 0; i < this.children.length; i++) {
        if (this.children[i] !== child) kept.push(this.children[i]);
      }
      this.children = kept;
      return child;
    }
  };
  doc.createElement = function (tag) {
    var holder = {
      tag: tag,
      innerHTML: "",
      getElementsByTagName: function (name) {
        return name == "object" ? [element] : [];
      }
    };
    doc.holders.push(holder);
    return holder;
  };
  if (win.ActiveXObject) doc.parentWindow = win;
  else doc.defaultView = win;
  return doc;
}
var ieWindow = {ActiveXObject: ActiveXObject};
function npapiWindow(types) {
  return {navigator: {mimeTypes: types}};
}
var withPlugin = {};
withPlugin[QuorvaneCache.MIME_TYPE] = {enabledPlugin: {}};

var ieControl = new ActiveXObject(PROG_ID);
var ieDoc = fakeDocument(ieWindow, ieControl);
var ieCache = QuorvaneCache.create(ieDoc, "example.com");
var npapiDoc = fakeDocument(npapiWindow(withPlugin), new NpapiStandIn());
var npapiCache = QuorvaneCache.create(npapiDoc, 'a"b<c>&d');
var hostDoc = fakeDocument(npapiWindow(withPlugin), new NpapiStandIn());
var missingIeDoc = fakeDocument(ieWindow, {});
var noMimeDoc = fakeDocument(npapiWindow({}), new NpapiStandIn());
var disabledDoc = fakeDocument(npapiWindow({"application/quorvaneOfflineCache-plugin": {}}),
                               new NpapiStandIn());
var bodilessDoc = fakeDocument(ieWindow, new ActiveXObject(PROG_ID));
bodilessDoc.body = null;
runCases("create", [
  ["Internet Explorer gets the object", function () { return ieCache !== null; }, true],
  ["with the class id, DoMain and QuietNotices",
   function () { return ieDoc.holders[0].innerHTML; },
   '<object classid="clsid:D185F10B-07E5-41E0-838F-98F4CFA3B6EE" width="1" height="1">' +
   '<param name="DoMain" value="example.com"><param name="QuietNotices" value="true"></object>'],
  ["at the end of the body", function () { return ieDoc.body.children[0] === ieDoc.holders[0]; },
   true],
  ["and activates the control with the domain", function () { return ieControl.DoMain; },
   "example.com"],
  ["its items work at once", function () { return ieCache.setItem("made", "by create"); }, true],
  ["and read back", function () { return ieCache.getItem("made"); }, "by create"],
  ["other browsers get the MIME type", function () { return npapiDoc.holders[0].innerHTML; },
   '<object type="application/quorvaneOfflineCache-plugin" width="1" height="1">' +
   '<param name="DoMain" value="a&quot;b&lt;c&gt;&amp;d">' +
   '<param name="QuietNotices" value="true"></object>'],
  ["and asks its object for no boxes", function () { return npapiDoc.element.QuietNotices; },
   true],
  ["and its object", function () { return npapiCache.setItem("k", "v"); }, true],
  ["no domain takes the page's host",
   function () { QuorvaneCache.create(hostDoc); return hostDoc.holders[0].innerHTML; },
   '<object type="application/quorvaneOfflineCache-plugin" width="1" height="1">' +
   '<param name="DoMain" value="pages.example.com">' +
   '<param name="QuietNotices" value="true"></object>'],
  ["no control installed", function () { return QuorvaneCache.create(missingIeDoc, "x"); }, null],
  ["says why", function () { return QuorvaneCache.reason; },
   "the ActiveX control D185F10B-07E5-41E0-838F-98F4CFA3B6EE is not installed, " +
   "or the browser blocks it"],
  ["and takes its element out again", function () { return missingIeDoc.body.children.length; }, 0],
  ["no plug-in for the MIME type", function () { return QuorvaneCache.create(noMimeDoc, "x"); },
   null],
  ["says why", function () { return QuorvaneCache.reason; },
   "no plug-in for application/quorvaneOfflineCache-plugin is installed or enabled in this " +
   "browser"],
  ["and inserts nothing", function () { return noMimeDoc.holders.length; }, 0],
  ["a disabled plug-in", function () { return QuorvaneCache.create(disabledDoc, "x"); }, null],
  ["a document without its body yet",
   function () { return QuorvaneCache.create(bodilessDoc, "x"); }, null],
  ["says why", function () { return QuorvaneCache.reason; },
   "create() needs the document's body; call it once the body exists"],
  ["wrap without an object", function () { return QuorvaneCache.wrap(null); }, null],
  ["says why", function () { return QuorvaneCache.reason; }, "no plug-in object was given"],
  ["wrap with one", function () { return QuorvaneCache.wrap(standIn) !== null; }, true],
  ["clears the reason", function () { return QuorvaneCache.reason; }, ""]
]);

// The example page's own script (examples/offline-form.html), run as the page runs it, over a
// stand-in document with its form, a clock and a server that answers when the test says. Its
// drafts stay until the server confirms the request, and it shows no message box on any visit.
var EXAMPLE_SCRIPT = (function () {
  var page = readText(WScript.Arguments(2));
  var at = page.lastIndexOf("<script>");
  return page.slice(at + "<script>".length, page.indexOf("</script>", at));
})();

var exampleClock = 1000;
function ExampleDate(time) {
  this.time = typeof time == "undefined" ? ++exampleClock : time;
}
ExampleDate.prototype.getTime = function () {
  return this.time;
};
ExampleDate.prototype.toLocaleString = function () {
  return "at " + this.time;
};

// The requests the page sent, each answered by the test.
var exampleRequests = [];
function ExampleRequest() {
  exampleRequests.push(this);
  this.readyState = 0;
}
ExampleRequest.prototype.open = function (method, address) {
  this.method = method;
  this.address = address;
};
ExampleRequest.prototype.setRequestHeader = function () {};
ExampleRequest.prototype.send = function (body) {
  this.body = body;
  this.readyState = 1;
};
function answerRequest(status) {
  var request = exampleRequests[exampleRequests.length - 1];
  request.readyState = 4;
  request.status = status;
  request.onreadystatechange();
}

function exampleElement(tag) {
  return {
    tag: tag,
    children: [],
    firstChild: null,
    style: {},
    appendChild: function (child) {
      this.children.push(child);
      this.firstChild = this.children[0];
      return child;
    },
    removeChild: function (child) {
      var kept = [];
      for (var i = 0; i < this.children.length; i++) {
        if (this.children[i] !== child) kept.push(this.children[i]);
      }
      this.children = kept;
      this.firstChild = kept.length ? kept[0] : null;
      return child;
    },
    text: function () {
      var out = "";
      for (var i = 0; i < this.children.length; i++) {
        out += this.children[i].data || this.children[i].tag;
      }
      return out;
    }
  };
}

// One visit of the page: its elements, and the document the plug-in's element comes from.
function examplePage(win, plugin) {
  var doc = fakeDocument(win, plugin);
  doc.location.hostname = "forms.example.com";
  var form = exampleElement("form");
  form.action = "booking-request";
  form.elements = {};
  var names = ["customer", "phone", "destination", "notes"];
  for (var i = 0; i < names.length; i++) form.elements[names[i]] = {name: names[i], value: ""};
  form.reset = function () {
    for (var name in this.elements) this.elements[name].value = "";
  };
  var elements = {booking: form, "cache-note": exampleElement("p"),
                  "cache-status": exampleElement("span"), drafts: exampleElement("div"),
                  discard: exampleElement("input")};
  doc.getElementById = function (id) {
    return elements[id];
  };
  doc.createTextNode = function (text) {
    return {data: text};
  };
  var createHolder = doc.createElement;
  doc.createElement = function (tag) {
    return tag == "div" ? createHolder(tag) : exampleElement(tag);
  };
  (function (document, location, XMLHttpRequest, Date) {
    eval(EXAMPLE_SCRIPT);
  })(doc, doc.location, ExampleRequest, ExampleDate);
  return {form: form, elements: elements, fields: form.elements};
}

function exampleCases(win, plugin) {
  exampleClock = 1000;
  var visit = examplePage(win, plugin);
  var cache = QuorvaneCache.wrap(plugin);
  function drafts() {
    return list(cache.localKeys());
  }
  function status() {
    return visit.elements["cache-status"].text();
  }
  function type(field, value) {
    visit.fields[field].value = value;
    visit.fields[field].onchange();
  }
  return [
    ["first visit: no draft", drafts, "[]"],
    ["and no note", function () { return visit.elements["cache-note"].text(); }, ""],
    ["typing keeps a draft", function () { type("customer", "Li Wei"); return status(); },
     "Draft kept."],
    ["one draft", drafts, "[offline-form.draft.1001]"],
    ["listed on the page", function () { return visit.elements.drafts.text(); },
     "Drafts kept here: a "],
    ["Send while offline", function () { return visit.form.onsubmit(); }, false],
    ["posts the fields", function () {
      var request = exampleRequests[exampleRequests.length - 1];
      return request.method + " " + request.address + " " + request.body;
    }, "POST booking-request customer=Li%20Wei&phone=&destination=&notes="],
    ["no answer: the draft stays", function () { answerRequest(0); return drafts(); },
     "[offline-form.draft.1001]"],
    ["and the page says so", status, "Not sent (offline): the draft is kept."],
    ["the next visit takes the draft up", function () {
      visit = examplePage(win, plugin);
      return visit.fields.customer.value;
    }, "Li Wei"],
    ["a refusal by the server keeps it", function () {
      type("phone", "010 1234");
      visit.form.onsubmit();
      answerRequest(500);
      return drafts();
    }, "[offline-form.draft.1001]"],
    ["with both fields", function () { return cache.getLocalItem("offline-form.draft.1001"); },
     "customer=Li%20Wei&phone=010%201234&destination=&notes="],
    ["the server's confirmation discards it", function () {
      visit.form.onsubmit();
      answerRequest(200);
      return drafts();
    }, "[]"],
    ["the form is empty again", function () { return visit.fields.customer.value; }, ""],
    ["and says it went", status, "Request sent."],
    ["Discard drops a draft", function () {
      type("notes", "window seat");
      visit.elements.discard.onclick();
      return drafts();
    }, "[]"],
    ["a visit without drafts", function () {
      visit = examplePage(win, plugin);
      return visit.fields.notes.value + visit.elements.drafts.text();
    }, ""]
  ];
}

runCases("example-activex", exampleCases(ieWindow, new ActiveXObject(PROG_ID)));
var exampleStandIn = new NpapiStandIn();
runCases("example-npapi", exampleCases(npapiWindow(withPlugin), exampleStandIn));
runCases("example-npapi", [
  ["no box on any visit", function () {
    var boxes = 0;
    for (var i = 0; i < exampleStandIn.log.length; i++) {
      boxes += exampleStandIn.log[i].notices.length;
    }
    return boxes;
  }, 0]
]);

var lines = standIn.logLines();
for (var i = 0; i < lines.length; i++) WScript.Echo("npapi-call\t" + lines[i]);
lines = refusingStandIn.logLines();
for (i = 0; i < lines.length; i++) WScript.Echo("npapi-refused-call\t" + lines[i]);
lines = exampleStandIn.logLines();
for (i = 0; i < lines.length; i++) WScript.Echo("npapi-example-call\t" + lines[i]);
WScript.Echo("page_script_test.js: " + (checks - failures) + " of " + checks + " checks passed");
WScript.Quit(failures ? 1 : 0);
