// A stand-in for the NPAPI plug-in's scriptable object, with its answers: plain booleans, ""
// plus a last-error text and a message box for a missing item (no box once the page set
// QuietNotices to true), the argument forms it accepts (bGlobal only as a boolean, the lifetime
// as a number of -1 or more) and the false or absent answer of any other form, the refusal of a
// key that holds U+0000, and the keys in the order first stored. It keeps no lifetimes: nothing
// expires in it.
//
// Each call is logged with its answer and the message boxes it showed, so that the same calls
// can be made of the real plug-in (ofcache.exe run --via npapi) and the answers compared: the
// stand-in is only as good as that comparison.
var NOT_FOUND_TEXT = "\u67e5\u8be2\u8868\u9879\u4e0d\u5b58\u5728\u3002";
var NOTICE_CAPTION = "\u6e29\u99a8\u63d0\u793a";
var KEY_WITH_NUL_TEXT = "\u952e\u540d\u542b\u6709\u7a7a\u5b57\u7b26\uff08U+0000\uff09" +
                        "\uff0c\u63d2\u4ef6\u62d2\u7edd\u5904\u7406\u3002";

function NpapiStandIn() {
  this.items = {};
  this.order = [];  // the slots in the order first stored
  this.lastErr = "";
  this.log = [];
  this.boxes = [];
  this.loggedQuiet = false;
}

// JSON text of a string, boolean, number, undefined (null) or array, ASCII only.
function jsonText(value) {
  if (typeof value == "undefined" || value === null) return "null";
  if (typeof value == "boolean" || typeof value == "number") return String(value);
  if (typeof value == "string") {
    var out = '"';
    for (var i = 0; i < value.length; i++) {
      var c = value.charCodeAt(i);
      if (c == 34 || c == 92) {
        out += "\\" + value.charAt(i);
      } else if (c < 32 || c > 126) {
        out += "\\u" + ("000" + c.toString(16)).slice(-4);
      } else {
        out += value.charAt(i);
      }
    }
    return out + '"';
  }
  var parts = [];
  for (var j = 0; j < value.length; j++) parts.push(jsonText(value[j]));
  return "[" + parts.join(",") + "]";
}

// The page's writes of QuietNotices go into the log as the browser's property writes, before
// the call that follows them.
NpapiStandIn.prototype.answer = function (name, args, result) {
  var quiet = this.QuietNotices === true;
  if (quiet != this.loggedQuiet) {
    this.log.push({call: ["#set", "QuietNotices", quiet], result: null, notices: []});
    this.loggedQuiet = quiet;
  }
  var call = [name];
  for (var i = 0; i < args.length; i++) call.push(args[i]);
  this.log.push({call: call, result: result, notices: this.boxes});
  this.boxes = [];
  return result;
};

NpapiStandIn.prototype.notice = function (text) {
  this.lastErr = text;
  if (this.QuietNotices !== true) this.boxes.push([text, NOTICE_CAPTION]);
};

// Every item method refuses a key that holds U+0000, with a text and no box.
NpapiStandIn.prototype.refusesKey = function (key) {
  if (key.indexOf("\u0000") < 0) return false;
  this.lastErr = KEY_WITH_NUL_TEXT;
  return true;
};

// The key and the no-domain flag of (key) or (key, bGlobal); null for any other form.
function keyForm(args) {
  if (args.length < 1 || args.length > 2 || typeof args[0] != "string") return null;
  if (args.length == 2 && typeof args[1] != "boolean") return null;
  return {key: args[0], bGlobal: args.length == 2 && args[1], hasGlobal: args.length == 2};
}

function slot(session, bGlobal, key) {
  return (session ? "s" : "l") + (bGlobal ? "g" : "d") + ":" + key;
}

// Key limits of the set methods: 240 UTF-8 bytes, 80 bytes of the ANSI code page (936: two
// bytes for each character outside ASCII).
function keyWithinLimits(key) {
  var utf8 = 0;
  var ansi = 0;
  for (var i = 0; i < key.length; i++) {
    var c = key.charCodeAt(i);
    utf8 += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    ansi += c < 0x80 ? 1 : 2;
  }
  return utf8 <= 240 && ansi <= 80;
}

NpapiStandIn.prototype.store = function (session, key, value, bGlobal) {
  if (this.refusesKey(key) || !keyWithinLimits(key)) return false;
  var name = slot(session, bGlobal, key);
  if (!this.items.hasOwnProperty(name)) this.order.push(name);
  this.items[name] = value;
  return true;
};

NpapiStandIn.prototype.forget = function (name) {
  delete this.items[name];
  var kept = [];
  for (var i = 0; i < this.order.length; i++) {
    if (this.order[i] != name) kept.push(this.order[i]);
  }
  this.order = kept;
};

// () or (bGlobal): the keys joined by U+0000; no result for any other form.
NpapiStandIn.prototype.keysOf = function (name, session, args) {
  var result;
  if (args.length == 0 || (args.length == 1 && typeof args[0] == "boolean")) {
    var prefix = (session ? "s" : "l") + (args.length == 1 && args[0] ? "g" : "d") + ":";
    var keys = [];
    for (var i = 0; i < this.order.length; i++) {
      if (this.order[i].slice(0, 3) == prefix) keys.push(this.order[i].slice(3));
    }
    result = keys.join("\u0000");
  }
  return this.answer(name, args, result);
};

NpapiStandIn.prototype.getKeys = function () {
  return this.keysOf("getKeys", true, arguments);
};

NpapiStandIn.prototype.getLocalKeys = function () {
  return this.keysOf("getLocalKeys", false, arguments);
};

NpapiStandIn.prototype.has = function (session, form) {
  return this.items.hasOwnProperty(slot(session, form.bGlobal, form.key));
};

NpapiStandIn.prototype.clearScope = function (session, args) {
  if (args.length > 1 || (args.length == 1 && typeof args[0] != "boolean")) return false;
  var prefix = (session ? "s" : "l") + (args.length == 1 && args[0] ? "g" : "d") + ":";
  for (var name in this.items) {
    if (this.items.hasOwnProperty(name) && name.slice(0, 3) == prefix) this.forget(name);
  }
  return true;
};

NpapiStandIn.prototype.getPluginLastErr = function () {
  var text = this.lastErr;
  if (arguments.length > 0 && arguments[0] === true) this.lastErr = "";
  return this.answer("getPluginLastErr", arguments, text);
};

NpapiStandIn.prototype.getPluginAvailable = function () {
  return this.answer("getPluginAvailable", arguments, true);
};

NpapiStandIn.prototype.setItem = function (key, value, bGlobal) {
  var a = arguments;
  var ok = a.length >= 2 && a.length <= 3 && typeof key == "string" && typeof value == "string" &&
           (a.length == 2 || typeof bGlobal == "boolean") &&
           this.store(true, key, value, a.length == 3 && bGlobal);
  return this.answer("setItem", a, ok);
};

NpapiStandIn.prototype.setLocalItem = function (key, value, third, fourth) {
  var a = arguments;
  var bGlobal = false;
  var formOk = a.length >= 2 && a.length <= 4 && typeof key == "string" &&
               typeof value == "string";
  if (formOk && a.length == 3) {
    if (typeof third == "boolean") bGlobal = third;
    else formOk = typeof third == "number" && third >= -1;
  } else if (formOk && a.length == 4) {
    formOk = typeof third == "boolean" && typeof fourth == "number" && fourth >= -1;
    bGlobal = third;
  }
  return this.answer("setLocalItem", a, formOk && this.store(false, key, value, bGlobal));
};

NpapiStandIn.prototype.getItem = function () {
  var form = keyForm(arguments);
  var result;
  if (form) {
    result = "";
    if (this.refusesKey(form.key)) result = "";
    else if (this.has(true, form)) result = this.items[slot(true, form.bGlobal, form.key)];
    else this.notice(NOT_FOUND_TEXT);
  }
  return this.answer("getItem", arguments, result);
};

NpapiStandIn.prototype.getLocalItem = function () {
  var form = keyForm(arguments);
  var result;
  if (form) {
    result = "";
    if (this.refusesKey(form.key)) result = "";
    else if (this.has(false, form)) result = this.items[slot(false, form.bGlobal, form.key)];
    else this.notice(NOT_FOUND_TEXT);
  }
  return this.answer("getLocalItem", arguments, result);
};

NpapiStandIn.prototype.removeItem = function () {
  var form = keyForm(arguments);
  var ok = false;
  if (!form || this.refusesKey(form.key)) {
    ok = false;
  } else if (!form.hasGlobal && !this.has(true, form)) {
    this.notice(NOT_FOUND_TEXT);
  } else {
    this.forget(slot(true, form.bGlobal, form.key));
    ok = true;
  }
  return this.answer("removeItem", arguments, ok);
};

NpapiStandIn.prototype.removeLocalItem = function () {
  var form = keyForm(arguments);
  var ok = false;
  // With bGlobal given, the expiry check comes first, and a missing item fails it.
  if (!form || this.refusesKey(form.key)) {
    ok = false;
  } else if (form.hasGlobal && !this.has(false, form)) {
    this.notice(NOT_FOUND_TEXT);
  } else {
    this.forget(slot(false, form.bGlobal, form.key));
    ok = true;
  }
  return this.answer("removeLocalItem", arguments, ok);
};

NpapiStandIn.prototype.containsKey = function () {
  var form = keyForm(arguments);
  var found = false;
  if (form && !this.refusesKey(form.key)) {
    found = this.has(true, form);
    if (!found && !form.hasGlobal) this.notice(NOT_FOUND_TEXT);
  }
  return this.answer("containsKey", arguments, found);
};

NpapiStandIn.prototype.containsLocalKey = function () {
  var form = keyForm(arguments);
  var found = false;
  if (form && !this.refusesKey(form.key)) {
    found = this.has(false, form);
    if (!found) this.notice(NOT_FOUND_TEXT);
  }
  return this.answer("containsLocalKey", arguments, found);
};

NpapiStandIn.prototype.clear = function () {
  return this.answer("clear", arguments, this.clearScope(true, arguments));
};

NpapiStandIn.prototype.clearLocal = function () {
  return this.answer("clearLocal", arguments, this.clearScope(false, arguments));
};

// The log as lines: the call as the script host reads it, a tab, and the expected answer
// ([result, notices]).
NpapiStandIn.prototype.logLines = function () {
  var lines = [];
  for (var i = 0; i < this.log.length; i++) {
    var entry = this.log[i];
    lines.push(jsonText(entry.call) + "\t" + jsonText([entry.result, entry.notices]));
  }
  return lines;
};

// The plug-in on a page the site-lock refuses: every member but getPluginLastErr sets the refusal
// as the last-error text and answers its failure value, without a message box; so does a
// property write (QuietNotices), which is seen at the next getPluginLastErr.
function RefusingNpapiStandIn(refusal) {
  NpapiStandIn.call(this);
  this.refusal = refusal;
}
RefusingNpapiStandIn.prototype = new NpapiStandIn();
(function () {
  var failureValues = {
    setItem: false, getItem: "", removeItem: false, containsKey: false, clear: false,
    setLocalItem: false, getLocalItem: "", removeLocalItem: false, containsLocalKey: false,
    clearLocal: false, getPluginAvailable: false, getKeys: "", getLocalKeys: ""
  };
  function refusing(name, value) {
    return function () {
      this.lastErr = this.refusal;
      return this.answer(name, arguments, value);
    };
  }
  for (var name in failureValues) {
    RefusingNpapiStandIn.prototype[name] = refusing(name, failureValues[name]);
  }
  // A property write there changes nothing but leaves the refusal as the last-error text.
  RefusingNpapiStandIn.prototype.getPluginLastErr = function () {
    if ((this.QuietNotices === true) != this.loggedQuiet) this.lastErr = this.refusal;
    return NpapiStandIn.prototype.getPluginLastErr.apply(this, arguments);
  };
})();
