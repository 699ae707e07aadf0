// Checks that page scripts use nothing beyond ECMAScript 3, the language of the oldest script
// engines the product's browsers run, and that they are plain ASCII:
//   node check_es3.js ACORN.js FILE...
// A FILE ending in .html stands for the scripts written into the page.
// The syntax is acorn's parse as ECMAScript 3 (reserved words not even as property names, as
// old JScript refuses them); the built-ins that ECMAScript 5 added are looked for by name, since
// a parser accepts them and old engines then fail only when the line runs.
"use strict";
const fs = require("fs");
const path = require("path");
const acorn = require(path.resolve(process.argv[2]));

// Members that ECMAScript 5 added to the built-ins. Strings had indexOf and lastIndexOf already;
// arrays did not, and one name cannot tell the two apart.
const es5Members = new Set([
  "forEach", "map", "filter", "reduce", "reduceRight", "some", "every", "indexOf",
  "lastIndexOf", "isArray", "keys", "create", "defineProperty", "defineProperties",
  "getPrototypeOf", "getOwnPropertyNames", "getOwnPropertyDescriptor", "freeze", "seal",
  "preventExtensions", "isFrozen", "isSealed", "isExtensible", "bind", "trim", "now",
  "toISOString", "toJSON",
]);
// Objects whose members above count; a page's own object may well have a `create`, and a
// member the script defines itself (`Cache.prototype.keys = ...`) uses no built-in.
const builtIns = new Set(["Object", "Array", "Function", "String", "Date"]);
const es5Globals = new Set(["JSON"]);

function findings(source) {
  const found = [];
  const ast = acorn.parse(source, {
    ecmaVersion: 3,
    allowReserved: "never",
    sourceType: "script",
    locations: true,
  });
  const defined = new Set();
  (function walk(node) {
    if (!node || typeof node.type !== "string") return;
    if (node.type === "AssignmentExpression" && node.left.type === "MemberExpression") {
      defined.add(node.left);
    }
    if (node.type === "Identifier" && es5Globals.has(node.name)) {
      found.push(`${node.loc.start.line}: ${node.name} is not in ECMAScript 3`);
    }
    if (node.type === "MemberExpression" && !node.computed && es5Members.has(node.property.name) &&
        !defined.has(node)) {
      const object = node.object;
      const onBuiltIn = object.type === "Identifier" && builtIns.has(object.name);
      const onPrototype = object.type === "MemberExpression" && !object.computed &&
                          object.property.name === "prototype";
      // A method called on a value (an array, a string, a function) or on a built-in.
      if (onBuiltIn || onPrototype || !["create", "keys", "now"].includes(node.property.name)) {
        found.push(`${node.loc.start.line}: .${node.property.name} is ECMAScript 5`);
      }
    }
    for (const key of Object.keys(node)) {
      const value = node[key];
      if (Array.isArray(value)) value.forEach(walk);
      else if (value && typeof value === "object" && key !== "loc") walk(value);
    }
  })(ast);
  return found;
}

let failed = false;
for (const file of process.argv.slice(3)) {
  const bytes = fs.readFileSync(file);
  const problems = [];
  const printable = (b) => (b >= 0x20 && b <= 0x7e) || b === 0x0a || b === 0x0d || b === 0x09;
  const nonAscii = bytes.findIndex((b) => !printable(b));
  if (nonAscii >= 0) problems.push(`byte ${nonAscii} is not printable ASCII`);
  let source = bytes.toString("latin1");
  if (file.endsWith(".html")) {
    const inline = [...source.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
    if (!inline.length) problems.push("no script written into the page");
    source = inline.join("\n");
  }
  try {
    problems.push(...findings(source));
  } catch (error) {
    problems.push(`not ECMAScript 3: ${error.message}`);
  }
  for (const problem of problems) console.log(`${file}: ${problem}`);
  if (problems.length) failed = true;
  else console.log(`${file}: ECMAScript 3, ASCII`);
}
process.exit(failed ? 1 : 0);
