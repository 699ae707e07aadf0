// A stand-in for the NPAPI plug-in's scriptable object, with its answers: plain booleans, ""
// plus a last-error text and a message box for a missing item, the argument forms it accepts
// (bGlobal only as a boolean, the lifetime as a number of -1 or more) and the false or absent
// answer of any other form. It keeps no lifetimes: nothing expires in it.
//
// Each call is logged with its answer and the message boxes it showed, so that the same calls
// can be made of the real plug-in (ofcache.exe run --via npapi) and the answers compared: the
// stand-in is only as good as that comparison.
var NOT_FOUND_TEXT = "\u67e5\u8be2\u8868\u9879\u4e0d\u5b58\u5728\u3002";
var NOTICE_CAPTION = "\u6e29\u99a8\u63d0\u793a";

function NpapiStandIn() {
  this.items = {};
  this.lastErr = "";
  this.log = [];
  this.boxes = [];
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

NpapiStandIn.prototype.answer = function (name, args, result) {
  var call = [name];
  for (var i = 0; i < args.length; i++) call.push(args[i]);
  this.log.push({call: call, result: result, notices: this.boxes});
  this.boxes = [];
  return result;
};

NpapiStandIn.prototype.notice = function (text) {
  this.lastErr = text;
  this.boxes.push([text, NOTICE_CAPTION]);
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
  if (!keyWithinLimits(key)) return false;
  this.items[slot(session, bGlobal, key)] = value;
  return true;
};

NpapiStandIn.prototype.has = function (session, form) {
  return this.items.hasOwnProperty(slot(session, form.bGlobal, form.key));
};

NpapiStandIn.prototype.clearScope = function (session, args) {
  if (args.length > 1 || (args.length == 1 && typeof args[0] != "boolean")) return false;
  var prefix = (session ? "s" : "l") + (args.length == 1 && args[0] ? "g" : "d") + ":";
  for (var name in this.items) {
    if (this.items.hasOwnProperty(name) && name.slice(0, 3) == prefix) delete this.items[name];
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
    if (this.has(true, form)) result = this.items[slot(true, form.bGlobal, form.key)];
    else this.notice(NOT_FOUND_TEXT);
  }
  return this.answer("getItem", arguments, result);
};

NpapiStandIn.prototype.getLocalItem = function () {
  var form = keyForm(arguments);
  var result;
  if (form) {
    result = "";
    if (this.has(false, form)) result = this.items[slot(false, form.bGlobal, form.key)];
    else this.notice(NOT_FOUND_TEXT);
  }
  return this.answer("getLocalItem", arguments, result);
};

NpapiStandIn.prototype.removeItem = function () {
  var form = keyForm(arguments);
  var ok = false;
  if (form && !form.hasGlobal && !this.has(true, form)) {
    this.notice(NOT_FOUND_TEXT);
  } else if (form) {
    delete this.items[slot(true, form.bGlobal, form.key)];
    ok = true;
  }
  return this.answer("removeItem", arguments, ok);
};

NpapiStandIn.prototype.removeLocalItem = function () {
  var form = keyForm(arguments);
  var ok = false;
  // With bGlobal given, the expiry check comes first, and a missing item fails it.
  if (form && form.hasGlobal && !this.has(false, form)) {
    this.notice(NOT_FOUND_TEXT);
  } else if (form) {
    delete this.items[slot(false, form.bGlobal, form.key)];
    ok = true;
  }
  return this.answer("removeLocalItem", arguments, ok);
};

NpapiStandIn.prototype.containsKey = function () {
  var form = keyForm(arguments);
  var found = false;
  if (form) {
    found = this.has(true, form);
    if (!found && !form.hasGlobal) this.notice(NOT_FOUND_TEXT);
  }
  return this.answer("containsKey", arguments, found);
};

NpapiStandIn.prototype.containsLocalKey = function () {
  var form = keyForm(arguments);
  var found = false;
  if (form) {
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
// as the last-error text and answers its failure value, without a message box.
function RefusingNpapiStandIn(refusal) {
  NpapiStandIn.call(this);
  this.refusal = refusal;
}
RefusingNpapiStandIn.prototype = new NpapiStandIn();
(function () {
  var failureValues = {
    setItem: false, getItem: "", removeItem: false, containsKey: false, clear: false,
    setLocalItem: false, getLocalItem: "", removeLocalItem: false, containsLocalKey: false,
    clearLocal: false, getPluginAvailable: false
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
})();
