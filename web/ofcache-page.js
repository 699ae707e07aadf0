// Quorvane offline cache for page script: one object with the same calls and the same kinds of
// answers in Internet Explorer (the ActiveX control) and in NPAPI browsers (the plug-in).
// Booleans are true or false, an item that is not there (or has expired) reads as null, and
// `global` (the no-domain space) defaults to false. As in Web Storage, a call without its key
// (or, for the set methods, without its value) throws a TypeError; null and undefined given as
// such go in as the texts "null" and "undefined". A key that holds U+0000 is refused as the
// plug-in refuses it: the set, remove and contains methods answer false, the get methods null,
// and lastError() says why. The page's element shows no message boxes in NPAPI browsers.
//
// Written for the oldest script engines the product's browsers run (ECMAScript 3: no let, no
// arrow functions, no JSON, no trailing commas, no reserved words as property names) and kept to
// ASCII, the product's texts as \u escapes, so that it reads the same whatever charset the
// including page declares.
//
//   var cache = QuorvaneCache.create(document, "example.com");
//   if (!cache) alert(QuorvaneCache.reason);
//   cache.setLocalItem("draft", text, 3600);
//   var draft = cache.getLocalItem("draft");  // null when missing or expired
//   var drafts = cache.localKeys();           // ["draft"]
var QuorvaneCache = (function () {
  var CLASS_ID = "D185F10B-07E5-41E0-838F-98F4CFA3B6EE";
  var MIME_TYPE = "application/quorvaneOfflineCache-plugin";
  // The last-error texts that turn an empty answer into "no such item": the item is missing, and
  // (local items) it has expired.
  var NOT_FOUND = "\u67e5\u8be2\u8868\u9879\u4e0d\u5b58\u5728\u3002";
  var EXPIRED = "\u64cd\u4f5c\u8d85\u65f6\u2026\u2026";
  // The plug-in's refusal of a key that holds U+0000.
  var KEY_WITH_NUL = "\u952e\u540d\u542b\u6709\u7a7a\u5b57\u7b26\uff08U+0000\uff09\uff0c" +
                     "\u63d2\u4ef6\u62d2\u7edd\u5904\u7406\u3002";

  function flag(value) {
    return value ? true : false;
  }

  // Keys and values go to the plug-in as text, as Web Storage turns them into text: the control
  // would convert a number itself, the NPAPI plug-in would refuse it.
  function text(value) {
    return String(value);
  }

  // Whole seconds; fractions are dropped toward zero in both flavours (the control would round
  // them). No lifetime keeps the item for 99 years, the plug-in's meaning of 0.
  function lifetime(seconds) {
    if (typeof seconds == "undefined" || seconds === null) return 0;
    var number = Number(seconds);
    return number < 0 ? Math.ceil(number) : Math.floor(number);
  }

  // Web Storage's answer to a call without its required arguments.
  function required(args, count, method) {
    if (args.length < count) {
      throw new TypeError("QuorvaneCache." + method + ": " + count + " argument" +
                          (count > 1 ? "s" : "") + " required, but only " + args.length +
                          " present");
    }
  }

  // The keys the plug-in answers as one text, joined by U+0000; [] for none. Split by character
  // code: some engines mishandle split("\u0000") (Wine's JScript answers empty pieces), and a
  // regular expression split drops empty pieces (an empty key) in old Internet Explorers.
  function keyList(answer) {
    var text = answer ? String(answer) : "";
    var keys = [];
    if (!text) return keys;
    var start = 0;
    for (var i = 0; i < text.length; i++) {
      if (text.charCodeAt(i) === 0) {
        keys.push(text.slice(start, i));
        start = i + 1;
      }
    }
    keys.push(text.slice(start));
    return keys;
  }

  // Asks the NPAPI plug-in for no message boxes (failures still reach lastError()). The control
  // shows none and has no such property: the assignment fails there, and is let go.
  function quiet(plugin) {
    try {
      plugin.QuietNotices = true;
    } catch (e) {
      // the control
    }
  }

  function Cache(plugin) {
    this.plugin = plugin;
  }

  // The plug-in's last-error text lives on after a call that succeeds; emptying it first makes
  // what the call leaves there (and what lastError() reads) belong to that call alone.
  function fresh(cache) {
    cache.plugin.getPluginLastErr(true);
    return cache.plugin;
  }

  // An empty answer is an item that is not there only when the plug-in said so in the same call;
  // an empty value stored as such stays "", and a refusal keeps its "" and its own text.
  function item(cache, answer, goneTexts) {
    if (answer !== "") return answer;
    var error = cache.lastError();
    for (var i = 0; i < goneTexts.length; i++) {
      if (error === goneTexts[i]) return null;
    }
    return answer;
  }

  Cache.prototype.setItem = function (key, value, global) {
    required(arguments, 2, "setItem");
    return flag(fresh(this).setItem(text(key), text(value), flag(global)));
  };

  Cache.prototype.getItem = function (key, global) {
    required(arguments, 1, "getItem");
    return item(this, fresh(this).getItem(text(key), flag(global)), [NOT_FOUND, KEY_WITH_NUL]);
  };

  Cache.prototype.removeItem = function (key, global) {
    required(arguments, 1, "removeItem");
    return flag(fresh(this).removeItem(text(key), flag(global)));
  };

  Cache.prototype.containsKey = function (key, global) {
    required(arguments, 1, "containsKey");
    return flag(fresh(this).containsKey(text(key), flag(global)));
  };

  Cache.prototype.clear = function (global) {
    return flag(fresh(this).clear(flag(global)));
  };

  Cache.prototype.setLocalItem = function (key, value, seconds, global) {
    required(arguments, 2, "setLocalItem");
    return flag(fresh(this).setLocalItem(text(key), text(value), flag(global), lifetime(seconds)));
  };

  Cache.prototype.getLocalItem = function (key, global) {
    required(arguments, 1, "getLocalItem");
    return item(this, fresh(this).getLocalItem(text(key), flag(global)),
                [NOT_FOUND, EXPIRED, KEY_WITH_NUL]);
  };

  Cache.prototype.removeLocalItem = function (key, global) {
    required(arguments, 1, "removeLocalItem");
    return flag(fresh(this).removeLocalItem(text(key), flag(global)));
  };

  Cache.prototype.containsLocalKey = function (key, global) {
    required(arguments, 1, "containsLocalKey");
    return flag(fresh(this).containsLocalKey(text(key), flag(global)));
  };

  Cache.prototype.clearLocal = function (global) {
    return flag(fresh(this).clearLocal(flag(global)));
  };

  // The keys of the page's session items (of the no-domain space with global true), in the order
  // they were first stored: an array of strings, [] for none (and when the plug-in cannot answer:
  // lastError() then says why).
  Cache.prototype.keys = function (global) {
    return keyList(fresh(this).getKeys(flag(global)));
  };

  // The same for the local items that have not expired.
  Cache.prototype.localKeys = function (global) {
    return keyList(fresh(this).getLocalKeys(flag(global)));
  };

  // Whether the plug-in serves this page now: false while the control waits for an update, and
  // on a page the site-lock refuses (lastError() then says why).
  Cache.prototype.available = function () {
    return flag(fresh(this).getPluginAvailable());
  };

  // The plug-in's last-error text as the most recent call of this object left it, "" when that
  // call left none.
  Cache.prototype.lastError = function () {
    return this.plugin.getPluginLastErr(false);
  };

  var api = {
    CLASS_ID: CLASS_ID,
    MIME_TYPE: MIME_TYPE,
    // Why the last create() or wrap() answered null; "" after one that succeeded.
    reason: ""
  };

  function failure(reason) {
    api.reason = reason;
    return null;
  }

  function attribute(value) {
    return String(value)
      .replace(/&/g, "&amp;")
      .replace(/"/g, "&quot;")
      .replace(/</g, "&lt;")
      .replace(/>/g, "&gt;");
  }

  function isInternetExplorer(win) {
    return typeof win.ActiveXObject != "undefined" || "ActiveXObject" in win;
  }

  function hasMimeType(win) {
    var types = win.navigator && win.navigator.mimeTypes;
    var type = types && types[MIME_TYPE];
    return flag(type && type.enabledPlugin);
  }

  // Inserts the plug-in's element at the end of the document's body and answers the wrapped
  // object, or null with QuorvaneCache.reason. domain is the element's DoMain; without one the
  // page's host name is taken. Internet Explorer activates the control when it first shows it,
  // which no script can wait for: the control is activated at once through RunPlugin instead.
  api.create = function (doc, domain) {
    api.reason = "";
    var win = doc.parentWindow || doc.defaultView;
    if (!win) return failure("the document has no window");
    if (typeof domain == "undefined" || domain === null) {
      domain = doc.location ? doc.location.hostname : "";
    }
    var ie = isInternetExplorer(win);
    if (!ie && !hasMimeType(win)) {
      return failure("no plug-in for " + MIME_TYPE + " is installed or enabled in this browser");
    }
    if (!doc.body) {
      return failure("create() needs the document's body; call it once the body exists");
    }
    var opening = ie
      ? '<object classid="clsid:' + CLASS_ID + '"'
      : '<object type="' + MIME_TYPE + '"';
    var holder = doc.createElement("div");
    doc.body.appendChild(holder);
    holder.innerHTML = opening + ' width="1" height="1">' +
      '<param name="DoMain" value="' + attribute(domain) + '">' +
      '<param name="QuietNotices" value="true"></object>';
    var element = holder.getElementsByTagName("object")[0];
    try {
      element.getPluginLastErr(false);
    } catch (e) {
      doc.body.removeChild(holder);
      return failure(ie
        ? "the ActiveX control " + CLASS_ID + " is not installed, or the browser blocks it"
        : "the plug-in for " + MIME_TYPE + " did not load");
    }
    if (ie) element.RunPlugin(String(domain));
    else quiet(element);
    return new Cache(element);
  };

  // Wraps a plug-in object the page already has: the object element (or the control from
  // new ActiveXObject), or the NPAPI plug-in's element.
  api.wrap = function (plugin) {
    api.reason = "";
    if (!plugin) return failure("no plug-in object was given");
    quiet(plugin);
    return new Cache(plugin);
  };

  return api;
})();
