// The page's JavaScript checked for names: one declared and never used,
// and one used and declared nowhere (a typo, or a global the page cannot
// count on). Debian's acorn parses, its eslint-scope resolves the names,
// and its globals package says what browsers, workers and Node declare;
// ESLint itself, in Debian 12, is too old to read the page's modules.
//
// Usage: NODE_PATH=/usr/share/nodejs node tools/jslint.mjs FILE...
// A file with import, export or a top-level await is a module, the rest
// plain scripts. tools/web.sh's placeholders (@NAME@) read as a number.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const acorn = require('acorn');
const scope = require('eslint-scope');
const globals = require('globals');

const known = new Set();
for (const set of ['builtin', 'browser', 'worker', 'serviceworker', 'node']) {
  for (const name of Object.keys(globals[set])) known.add(name);
}
// Newer than Debian's list: the browsers the page runs in have them all.
for (const name of ['DecompressionStream', 'CompressionStream', 'structuredClone', 'AudioWorkletNode',
  'AudioWorkletProcessor', 'registerProcessor', 'sampleRate', 'currentTime', 'currentFrame']) {
  known.add(name);
}

// A script where it reads as one; else a module (import, export or a
// top-level await).
function parse(text) {
  const options = { ecmaVersion: 'latest', locations: true, ranges: true, allowHashBang: true };
  try {
    return { ast: acorn.parse(text, { ...options, sourceType: 'script' }), module: false };
  } catch {
    return { ast: acorn.parse(text, { ...options, sourceType: 'module' }), module: true };
  }
}

function check(file) {
  const text = readFileSync(file, 'utf8').replace(/@[A-Z_]+@/g, '0');
  let parsed;
  try {
    parsed = parse(text);
  } catch (e) {
    return [`${file}:${e.loc ? e.loc.line : 0}: ${e.message}`];
  }
  const module = parsed.module;
  const manager = scope.analyze(parsed.ast, {
    ecmaVersion: 2022, sourceType: module ? 'module' : 'script', nodejsScope: false,
  });
  const found = [];
  const say = (node, what) => found.push(`${file}:${node.loc.start.line}: ${what}`);

  // Used but declared nowhere.
  for (const ref of manager.globalScope.through) {
    const name = ref.identifier.name;
    if (!known.has(name) && !manager.globalScope.set.has(name)) say(ref.identifier, `'${name}' is not declared`);
  }
  // Declared but never used: a plain script's top level is the page's
  // (other scripts may use it), as are a function's parameters before
  // the last one used, which a caller's order fixes.
  for (const s of manager.scopes) {
    if (s.type === 'global' && !module) continue;
    for (const v of s.variables) {
      if (v.name === 'arguments' || v.defs.length === 0) continue;
      const def = v.defs[0];
      if (v.references.some((r) => r.isRead())) continue;
      if (def.type === 'Parameter') {
        const params = def.node.params || [];
        const at = params.findIndex((p) => JSON.stringify(p).includes(`"name":"${v.name}"`));
        const later = params.slice(at + 1).some((p) => s.set.get(p.name)?.references.some((r) => r.isRead()));
        if (later || def.name.name.startsWith('_')) continue;
      }
      if (def.type === 'ImplicitGlobalVariable') continue;
      if (def.type === 'ClassName' || def.type === 'FunctionName' || def.type === 'Variable' ||
          def.type === 'ImportBinding' || def.type === 'Parameter') {
        if (isExported(parsed.ast, v.name)) continue;
        say(def.name, `'${v.name}' is never used`);
      }
    }
  }
  return found;
}

function isExported(ast, name) {
  return ast.body.some((node) => {
    if (node.type === 'ExportNamedDeclaration') {
      if (node.declaration) {
        const d = node.declaration;
        if (d.id && d.id.name === name) return true;
        if (d.declarations && d.declarations.some((x) => x.id.name === name)) return true;
      }
      return node.specifiers.some((sp) => sp.local.name === name);
    }
    if (node.type === 'ExportDefaultDeclaration') return node.declaration.id?.name === name || node.declaration.name === name;
    return false;
  });
}

const files = process.argv.slice(2);
const problems = files.flatMap(check);
for (const p of problems) console.log(p);
if (problems.length) process.exit(1);
console.log(`jslint: ${files.length} files, no unused or undeclared names`);
