// The bundle packer: builds bundles "internal" and "main", the effect settings and the project
// settings of the front end from their sources, and checks every source on the way. Node only,
// no dependencies.
//
//   node tools/pack/pack.mjs --root <repository> --out <web-mobile folder>
//
// Inputs: the bundle lists in tools/pack/bundles/<bundle>.json (each asset's type, name, uuid,
// source file and options: a skeleton's "atlas" file and "textures", atlas page → image name), the settings template web/src/settings.json and, when present, the
// splash logo assets/Orvanta-samples/content/splash-logo.base64.txt (else a placeholder logo).
// Outputs, under the output folder:
//   assets/<bundle>/config.json                   the bundle's configuration (engine/loader/bundle_config.h)
//   assets/<bundle>/index.js                      the bundle's script: makes its classes known
//   assets/<bundle>/import/<xx>/<pack id>.json    the one pack file (engine/loader/asset_library.h)
//   assets/<bundle>/native/<xx>/<uuid>.<ext>      images, fonts and tile maps, unchanged (fonts and
//                                                  maps as <uuid>/<their file name>)
//   src/effect.bin                                the built-in assets' roles (engine/loader/effect_settings.h)
//   src/settings.json                             the template with engine.builtinAssets and the logo
// A missing or malformed source stops the packer with "pack: <file>: <problem>" and status 1.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { jsonErrorIndex } from './json-position.mjs';
import { placeholderLogoDataUri } from './logo.mjs';
import { decodePng } from './png.mjs';

export class PackError extends Error {}

const fail = (file, problem) => {
  throw new PackError(`pack: ${file}: ${problem}`);
};

const BUNDLES = ['internal', 'main'];
const TEXTURE = '6c48a';
const SPRITE_FRAME = 'f9941';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const LOGO_SOURCE = 'assets/Orvanta-samples/content/splash-logo.base64.txt';
const SETTINGS_SOURCE = 'web/src/settings.json';

// A uuid made from a name, for built-in assets that have no uuid of their own (name-based, v5 form).
export function uuidFromName(bundle, name) {
  const h = createHash('sha1').update(`orvanta:${bundle}:${name}`).digest();
  h[6] = (h[6] & 0x0f) | 0x50;
  h[8] = (h[8] & 0x3f) | 0x80;
  const x = h.subarray(0, 16).toString('hex');
  return `${x.slice(0, 8)}-${x.slice(8, 12)}-${x.slice(12, 16)}-${x.slice(16, 20)}-${x.slice(20)}`;
}

// JSON.parse with the failing line and column in the message.
export function parseJson(text, file) {
  try {
    return JSON.parse(text);
  } catch {
    const before = text.slice(0, Math.max(0, jsonErrorIndex(text)));
    const line = before.split('\n').length;
    const column = before.length - before.lastIndexOf('\n');
    return fail(file, `not JSON (line ${line}, column ${column})`);
  }
}

function readSource(root, file, encoding) {
  const path = join(root, file);
  if (!existsSync(path)) fail(file, 'missing');
  return readFileSync(path, encoding);
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// ---- sources ------------------------------------------------------------------------------

// An effect file: named as its asset, every section (@shader NAME FORM or @chunk NAME) closed,
// every shader given in both forms, no chunk declared twice. The text is packed as it is: the
// engine's effect parser expands the chunks' #include lines when it reads the effect, in the
// browser as natively, so both builds compile the same GLSL.
function checkEffect(text, asset) {
  const file = asset.source;
  const lines = text.split('\n');
  const first = lines.map((l) => l.trim()).find((l) => l && !l.startsWith('#'));
  const m = /^effect\s+(\S+)$/.exec(first ?? '');
  if (!m) fail(file, 'the first directive must be "effect <name>"');
  if (m[1] !== asset.name) fail(file, `the effect is called "${m[1]}", its asset "${asset.name}"`);
  const forms = new Map();
  const chunks = new Set();
  let open = null;
  lines.forEach((line, i) => {
    const shader = /^@shader\s+(\S+)\s+(glsl300|glsl100)\s*$/.exec(line);
    const chunk = /^@chunk\s+(\S+)\s*$/.exec(line);
    if (shader || chunk) {
      if (open) fail(file, `line ${i + 1}: ${shader ? '@shader' : '@chunk'} inside the section of line ${open.line}`);
      open = { line: i + 1 };
    }
    if (shader) {
      const set = forms.get(shader[1]) ?? new Set();
      if (set.has(shader[2])) fail(file, `line ${i + 1}: shader ${shader[1]} ${shader[2]} given twice`);
      forms.set(shader[1], set.add(shader[2]));
    } else if (chunk) {
      if (chunks.has(chunk[1])) fail(file, `line ${i + 1}: chunk ${chunk[1]} given twice`);
      chunks.add(chunk[1]);
    } else if (/^@end\s*$/.test(line)) {
      if (!open) fail(file, `line ${i + 1}: @end without @shader or @chunk`);
      open = null;
    } else if (line.startsWith('@')) {
      fail(file, `line ${i + 1}: unknown section line "${line.trim()}"`);
    }
  });
  if (open) fail(file, `the section of line ${open.line} has no @end`);
  if (!forms.size) fail(file, 'no shader sections');
  for (const [name, set] of forms) {
    if (set.size !== 2) fail(file, `shader ${name} needs both forms, glsl300 and glsl100`);
  }
}

// A TrueType (or OpenType) font.
function checkFont(bytes, file) {
  const tag = bytes.subarray(0, 4);
  const ok = tag.equals(Buffer.from([0, 1, 0, 0])) || tag.toString('latin1') === 'OTTO' || tag.toString('latin1') === 'true';
  if (bytes.length < 12 || !ok) fail(file, 'not a TrueType font');
}

const NODE_KEYS = ['name', 'layer', 'active', 'position', 'rotation', 'scale', 'components', 'children'];

// A scene in the engine's scene format: the structure the reader needs, and the asset ids it
// names (collected into `refs`). The engine checks classes and fields when it reads the scene.
function checkScene(scene, file, refs) {
  if (!isObject(scene)) fail(file, 'expected a scene object');
  const keys = Object.keys(scene).sort().join(',');
  if (keys !== 'format,name,nodes,version') fail(file, 'a scene holds exactly "format", "version", "name" and "nodes"');
  if (scene.format !== 'orvanta.scene') fail(file, '"format" must be "orvanta.scene"');
  if (scene.version !== 1) fail(file, '"version" must be 1');
  if (typeof scene.name !== 'string' || !scene.name) fail(file, '"name" must be a non-empty string');
  if (!Array.isArray(scene.nodes)) fail(file, '"nodes" must be a list');
  const collect = (value, where) => {
    if (Array.isArray(value)) value.forEach((v, i) => collect(v, `${where}[${i}]`));
    else if (isObject(value)) {
      if ('__uuid__' in value) refs.push({ id: value.__uuid__, where });
      else for (const [k, v] of Object.entries(value)) collect(v, `${where}.${k}`);
    }
  };
  const node = (n, where) => {
    if (!isObject(n)) fail(file, `${where}: expected a node object`);
    for (const k of Object.keys(n)) if (!NODE_KEYS.includes(k)) fail(file, `${where}: unknown node key "${k}"`);
    if ('name' in n && typeof n.name !== 'string') fail(file, `${where}.name: expected a string`);
    if ('layer' in n && !(Number.isInteger(n.layer) && n.layer >= 0 && n.layer <= 0xffffffff)) {
      fail(file, `${where}.layer: expected a 32-bit mask value`);
    }
    for (const k of ['position', 'scale']) {
      if (k in n && !(Array.isArray(n[k]) && n[k].length === 3 && n[k].every(Number.isFinite))) {
        fail(file, `${where}.${k}: expected [x, y, z]`);
      }
    }
    if ('components' in n) {
      if (!Array.isArray(n.components)) fail(file, `${where}.components: expected a list`);
      n.components.forEach((c, i) => {
        const at = `${where}.components[${i}]`;
        if (!isObject(c) || typeof c.__type__ !== 'string' || !c.__type__) fail(file, `${at}: expected {"__type__": class id, ...}`);
        collect(c, at);
      });
    }
    if ('children' in n) {
      if (!Array.isArray(n.children)) fail(file, `${where}.children: expected a list`);
      n.children.forEach((c, i) => node(c, `${where}.children[${i}]`));
    }
  };
  scene.nodes.forEach((n, i) => node(n, `nodes[${i}]`));
}

// The pages of a text atlas: the first line after each blank line (and the first line of all),
// with the size its header gives, if any.
function atlasPages(text) {
  const pages = [];
  let expectPage = true;
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    if (!line) {
      expectPage = true;
    } else if (expectPage) {
      pages.push({ name: line, size: null });
      expectPage = false;
    } else {
      const size = /^size:\s*(\d+)\s*,\s*(\d+)$/.exec(line);
      const page = pages[pages.length - 1];
      if (size && page.size === null && !/^\s/.test(raw)) page.size = [Number(size[1]), Number(size[2])];
    }
  }
  return pages;
}

// A skeleton's pack data: its JSON export and its atlas, both as text (the engine reads them and
// names their lines), and the texture of every atlas page, which must be an image of this bundle
// of the size the atlas gives.
function skeletonData(root, asset, images) {
  const json = readSource(root, asset.source, 'utf8');
  const skeleton = parseJson(json, asset.source);
  const version = skeleton?.skeleton?.spine;
  if (typeof version !== 'string' || !/^3\.8(\.|$)/.test(version)) {
    fail(asset.source, `skeleton.spine: expected a 3.8 export, got ${JSON.stringify(version)}`);
  }
  const atlas = readSource(root, asset.atlas, 'utf8');
  const pages = atlasPages(atlas);
  if (!pages.length) fail(asset.atlas, 'no atlas page');
  const textures = [];
  for (const page of pages) {
    const imageName = asset.textures[page.name];
    if (!imageName) fail(asset.atlas, `the page "${page.name}" has no image in "textures"`);
    const image = images.get(imageName);
    if (!image) fail(asset.atlas, `the page "${page.name}": the image "${imageName}" is not packed in this bundle`);
    if (page.size && (page.size[0] !== image.width || page.size[1] !== image.height)) {
      fail(asset.atlas, `the page "${page.name}" is ${page.size.join(' × ')}, its image ${image.width} × ${image.height}`);
    }
    textures.push({ page: page.name, texture: ref(`${image.uuid}@${TEXTURE}`) });
  }
  return { json: { file: basename(asset.source), text: json }, atlas: { file: basename(asset.atlas), text: atlas }, textures };
}

// ---- bundles ------------------------------------------------------------------------------

// A tile map (TMX): the images its tilesets name, each with its size when the map gives one.
// Tilesets in files of their own are not packed, so a map that names one is refused here.
function tmxImages(text, file) {
  if (!/^\s*(<\?xml[^>]*\?>\s*)?<map\b/.test(text)) fail(file, 'not a TMX map (no <map> element first)');
  const attribute = (element, name) => new RegExp(`\\s${name}\\s*=\\s*"([^"]*)"`).exec(element)?.[1];
  for (const tileset of text.match(/<tileset\b[^>]*>/g) ?? []) {
    const source = attribute(tileset, 'source');
    if (source !== undefined) fail(file, `the tileset file "${source}" is not packed: embed the tileset in the map`);
  }
  return (text.match(/<image\b[^>]*>/g) ?? []).map((element) => {
    const source = attribute(element, 'source');
    if (!source) fail(file, `an <image> without a source: ${element}`);
    const size = ['width', 'height'].map((k) => (attribute(element, k) === undefined ? undefined : Number(attribute(element, k))));
    return { source, width: size[0], height: size[1] };
  });
}

const TYPES = ['cc.EffectAsset', 'cc.Material', 'cc.ImageAsset', 'cc.TTFFont', 'cc.SceneAsset', 'cc.TiledMapAsset',
  'sp.SkeletonData'];

function readManifest(root, bundle) {
  const file = `tools/pack/bundles/${bundle}.json`;
  const m = parseJson(readSource(root, file, 'utf8'), file);
  if (!isObject(m) || m.bundle !== bundle) fail(file, `expected {"bundle": "${bundle}", ...}`);
  if (typeof m.pack !== 'string' || !/^[0-9a-z]{3,}$/.test(m.pack)) fail(file, '"pack" must be the pack id (lower-case letters and digits)');
  if (!Array.isArray(m.assets)) fail(file, '"assets" must be a list');
  if (!Array.isArray(m.classes ?? []) || !(m.classes ?? []).every((c) => typeof c === 'string' && c)) {
    fail(file, '"classes" must be a list of class ids');
  }
  const names = new Set();
  const uuids = new Set();
  m.assets.forEach((a, i) => {
    const at = `${file}: assets[${i}]`;
    if (!isObject(a)) throw new PackError(`pack: ${at}: expected an object`);
    if (!TYPES.includes(a.type)) throw new PackError(`pack: ${at}: unknown type "${a.type}" (${TYPES.join(', ')})`);
    if (typeof a.name !== 'string' || !a.name) throw new PackError(`pack: ${at}: "name" is missing`);
    if (names.has(a.name)) throw new PackError(`pack: ${at}: the name "${a.name}" is used twice`);
    names.add(a.name);
    if (typeof a.source !== 'string' || !a.source) throw new PackError(`pack: ${at}: "source" is missing`);
    if (a.uuid === undefined && m.builtin) a.uuid = uuidFromName(bundle, a.name);
    if (typeof a.uuid !== 'string' || !UUID.test(a.uuid)) throw new PackError(`pack: ${at}: "uuid" must be a lower-case uuid`);
    if (uuids.has(a.uuid)) throw new PackError(`pack: ${at}: the uuid ${a.uuid} is used twice`);
    uuids.add(a.uuid);
    if (a.wrap !== undefined && !['clamp', 'repeat'].includes(a.wrap)) throw new PackError(`pack: ${at}: "wrap" must be clamp or repeat`);
    if (a.filter !== undefined && !['linear', 'nearest'].includes(a.filter)) throw new PackError(`pack: ${at}: "filter" must be linear or nearest`);
    if (a.frames !== undefined) {
      if (a.type !== 'cc.ImageAsset' || !Array.isArray(a.frames)) throw new PackError(`pack: ${at}: "frames" must be a list, on an image`);
      a.frames.forEach((f, j) => {
        const fat = `${at}: frames[${j}]`;
        if (!isObject(f) || typeof f.name !== 'string' || !f.name) throw new PackError(`pack: ${fat}: "name" is missing`);
        if (typeof f.id !== 'string' || !/^[0-9a-f]{5}$/.test(f.id) || [TEXTURE, SPRITE_FRAME].includes(f.id)) {
          throw new PackError(`pack: ${fat}: "id" must be five lower-case hex digits, not ${TEXTURE} or ${SPRITE_FRAME}`);
        }
        if (!Array.isArray(f.rect) || f.rect.length !== 4 || !f.rect.every((v) => Number.isInteger(v) && v >= 0) || !f.rect[2] || !f.rect[3]) {
          throw new PackError(`pack: ${fat}: "rect" must be [x, y, width, height] in whole pixels, with a size`);
        }
        if (a.frames.findIndex((g) => g.id === f.id || g.name === f.name) !== j) throw new PackError(`pack: ${fat}: its name or id is used twice`);
      });
    }
    if (a.type === 'cc.TiledMapAsset' && (!isObject(a.images) || !Object.values(a.images).every((f) => typeof f === 'string' && f))) {
      throw new PackError(`pack: ${at}: a tile map needs "images": {image path in the map: sprite frame name}`);
    }
    if (a.type === 'sp.SkeletonData' && (typeof a.atlas !== 'string' || !isObject(a.textures) ||
        !Object.values(a.textures).every((t) => typeof t === 'string' && t))) {
      throw new PackError(`pack: ${at}: a skeleton needs its "atlas" file and "textures" (atlas page → image name)`);
    }
    if (a.type === 'cc.SceneAsset' && (typeof a.url !== 'string' || typeof a.path !== 'string')) {
      throw new PackError(`pack: ${at}: a scene needs its "url" and "path"`);
    }
  });
  return m;
}

const ref = (id) => ({ __uuid__: id });

// Builds one bundle; `known` maps the asset names and ids of the bundles built before it.
function buildBundle(root, manifest, known) {
  const bundle = manifest.bundle;
  const entries = [];
  const natives = [];
  const files = new Map();
  const config = {
    format: 'orvanta.bundle',
    version: 1,
    name: bundle,
    deps: [],
    pack: `import/${manifest.pack.slice(0, 2)}/${manifest.pack}.json`,
    uuids: [],
    paths: {},
    scenes: {},
    native: [],
  };
  const sceneRefs = [];
  const effects = new Map([...known.effects]);
  const add = (uuid, type, name, data) => {
    entries.push({ uuid, type, name, data });
    config.uuids.push(uuid);
  };
  const native = (uuid, file, bytes) => {
    natives.push({ uuid, file });
    files.set(`assets/${bundle}/${file}`, bytes);
  };

  // Sprite frames by name (an image's own, or a named frame of an atlas), for the tile maps.
  const frames = new Map();
  const images = new Map();  // image name → {uuid, width, height}, for the skeletons
  // Effects first: materials name them; tile maps and skeletons last: they name images and frames.
  const order = (a) => ({ 'cc.EffectAsset': 0, 'cc.Material': 2, 'cc.TiledMapAsset': 3, 'sp.SkeletonData': 3 })[a.type] ?? 1;
  for (const a of [...manifest.assets].sort((x, y) => order(x) - order(y))) {
    const prefix = a.uuid.slice(0, 2);
    if (a.type === 'cc.EffectAsset') {
      const text = readSource(root, a.source, 'utf8');
      checkEffect(text, a);
      add(a.uuid, a.type, a.name, { file: basename(a.source), source: text });
      effects.set(a.name, a.uuid);
    } else if (a.type === 'cc.Material') {
      const m = parseJson(readSource(root, a.source, 'utf8'), a.source);
      if (!isObject(m) || typeof m.effect !== 'string') fail(a.source, 'expected {"effect": effect name, ...}');
      if (!effects.has(m.effect)) fail(a.source, `the effect "${m.effect}" is not packed before this material`);
      const technique = m.technique ?? 0;
      if (!(Number.isInteger(technique) && technique >= 0) && typeof technique !== 'string') {
        fail(a.source, '"technique" must be an index or a name');
      }
      const defines = m.defines ?? {};
      if (!isObject(defines) || !Object.values(defines).every((v) => typeof v === 'boolean')) {
        fail(a.source, '"defines" must map macro names to true or false');
      }
      const props = m.props ?? {};
      if (!isObject(props)) fail(a.source, '"props" must be an object');
      add(a.uuid, a.type, a.name, { effect: ref(effects.get(m.effect)), technique, defines, props });
    } else if (a.type === 'cc.ImageAsset') {
      const bytes = readSource(root, a.source);
      let image;
      try {
        image = decodePng(bytes);
      } catch (err) {
        fail(a.source, err.message);
      }
      add(a.uuid, a.type, a.name, { width: image.width, height: image.height });
      images.set(a.name, { uuid: a.uuid, width: image.width, height: image.height });
      add(`${a.uuid}@${TEXTURE}`, 'cc.Texture2D', a.name, {
        image: ref(a.uuid),
        wrap: a.wrap ?? 'clamp',
        filter: a.filter ?? 'linear',
      });
      add(`${a.uuid}@${SPRITE_FRAME}`, 'cc.SpriteFrame', a.name, {
        texture: ref(`${a.uuid}@${TEXTURE}`),
        rect: [0, 0, image.width, image.height],
        originalSize: [image.width, image.height],
      });
      // Named frames of an atlas: "<uuid>@<id>", each a rectangle of the one texture.
      for (const f of a.frames ?? []) {
        const [x, y, w, h] = f.rect;
        if (x + w > image.width || y + h > image.height) {
          fail(a.source, `the frame "${f.name}" [${f.rect.join(', ')}] reaches beyond the ${image.width} × ${image.height} image`);
        }
        add(`${a.uuid}@${f.id}`, 'cc.SpriteFrame', f.name, { texture: ref(`${a.uuid}@${TEXTURE}`), rect: f.rect, originalSize: [w, h] });
        frames.set(f.name, { uuid: `${a.uuid}@${f.id}`, width: w, height: h });
      }
      if (!frames.has(a.name)) frames.set(a.name, { uuid: `${a.uuid}@${SPRITE_FRAME}`, width: image.width, height: image.height });
      native(a.uuid, `native/${prefix}/${a.uuid}.png`, bytes);
    } else if (a.type === 'cc.TTFFont') {
      const bytes = readSource(root, a.source);
      checkFont(bytes, a.source);
      add(a.uuid, a.type, a.name, { family: a.name });
      native(a.uuid, `native/${prefix}/${a.uuid}/${basename(a.source)}`, bytes);
    } else if (a.type === 'cc.TiledMapAsset') {
      const bytes = readSource(root, a.source);
      const named = tmxImages(bytes.toString('utf8'), a.source);
      const images = [];
      for (const { source, width, height } of named) {
        if (images.some((i) => i.source === source)) continue;
        const name = a.images[source];
        if (name === undefined) fail(a.source, `the image "${source}" is bound to no sprite frame in "images"`);
        const frame = frames.get(name);
        if (!frame) fail(a.source, `the image "${source}" is bound to "${name}", which is no sprite frame of bundle ${bundle}`);
        if ((width !== undefined && width !== frame.width) || (height !== undefined && height !== frame.height)) {
          fail(a.source, `the image "${source}" is ${width} × ${height} in the map, its frame "${name}" ${frame.width} × ${frame.height}`);
        }
        images.push({ source, frame: ref(frame.uuid) });
      }
      for (const source of Object.keys(a.images)) {
        if (!named.some((i) => i.source === source)) fail(a.source, `"images" binds "${source}", which the map does not name`);
      }
      add(a.uuid, a.type, a.name, { images });
      native(a.uuid, `native/${prefix}/${a.uuid}/${basename(a.source)}`, bytes);
    } else if (a.type === 'sp.SkeletonData') {
      add(a.uuid, a.type, a.name, skeletonData(root, a, images));
    } else if (a.type === 'cc.SceneAsset') {
      const scene = parseJson(readSource(root, a.source, 'utf8'), a.source);
      const refs = [];
      checkScene(scene, a.source, refs);
      sceneRefs.push(...refs.map((r) => ({ ...r, file: a.source })));
      add(a.uuid, a.type, a.name, scene);
      config.scenes[a.url] = a.uuid;
      config.paths[a.path] = { uuid: a.uuid, type: 'cc.SceneAsset' };
    }
  }
  const ids = new Set([...known.ids, ...config.uuids]);
  for (const r of sceneRefs) {
    if (!ids.has(r.id)) fail(r.file, `${r.where}: the asset "${r.id}" is in no bundle`);
  }
  config.native = natives;

  files.set(`assets/${bundle}/config.json`, Buffer.from(JSON.stringify(config, null, 2) + '\n'));
  files.set(`assets/${bundle}/${config.pack}`, Buffer.from(JSON.stringify({ format: 'orvanta.pack', version: 1, bundle, assets: entries })));
  files.set(`assets/${bundle}/index.js`, Buffer.from(bundleScript(bundle, manifest.classes ?? [])));
  return {
    files,
    uuids: config.uuids,
    effects,
    roles: manifest.assets.filter((a) => a.role).map((a) => ({ role: a.role, name: a.name, uuid: a.uuid })),
  };
}

// The bundle's script: a SystemJS module that makes the bundle's classes known to the engine.
function bundleScript(bundle, classes) {
  return `// Bundle "${bundle}": makes its component classes known to the engine (written by the bundle packer).
System.register(["cc"], function () {
  "use strict";
  var cc;
  return {
    setters: [function (m) { cc = m; }],
    execute: function () {
      cc._registerBundleClasses(${JSON.stringify(bundle)}, ${JSON.stringify(classes)});
    }
  };
});
`;
}

// src/effect.bin (engine/loader/effect_settings.h).
export function effectSettingsBytes(roles) {
  const parts = [Buffer.from('OVFX', 'latin1'), Buffer.from([1, 0, roles.length & 0xff, roles.length >> 8])];
  for (const { role, name, uuid } of roles) {
    const r = Buffer.from(role, 'latin1');
    const n = Buffer.from(name, 'utf8');
    if (r.length > 255 || n.length > 255) throw new PackError(`pack: effect.bin: role or name too long: ${role} ${name}`);
    parts.push(Buffer.from([r.length]), r, Buffer.from([n.length]), n, Buffer.from(uuid, 'latin1'));
  }
  return Buffer.concat(parts);
}

function splashLogo(root) {
  if (!existsSync(join(root, LOGO_SOURCE))) return placeholderLogoDataUri();
  const uri = readFileSync(join(root, LOGO_SOURCE), 'utf8').trim();
  const prefix = 'data:image/png;base64,';
  if (!uri.startsWith(prefix)) fail(LOGO_SOURCE, `expected a "${prefix}" URI`);
  try {
    decodePng(Buffer.from(uri.slice(prefix.length), 'base64'));
  } catch (err) {
    fail(LOGO_SOURCE, `the logo is not a readable PNG (${err.message})`);
  }
  return uri;
}

// Every output file (path under the output folder → bytes), from the sources under `root`.
export function packFrontEnd(root) {
  const files = new Map();
  const known = { ids: new Set(), effects: new Map() };
  const builtin = [];
  const roles = [];
  for (const bundle of BUNDLES) {
    const manifest = readManifest(root, bundle);
    const built = buildBundle(root, manifest, known);
    for (const [k, v] of built.files) files.set(k, v);
    built.uuids.forEach((id) => known.ids.add(id));
    known.effects = built.effects;
    if (manifest.builtin) builtin.push(...built.uuids);
    roles.push(...built.roles);
  }
  files.set('src/effect.bin', effectSettingsBytes(roles));

  const settings = parseJson(readSource(root, SETTINGS_SOURCE, 'utf8'), SETTINGS_SOURCE);
  if (!isObject(settings?.engine) || !isObject(settings?.splashScreen?.logo)) {
    fail(SETTINGS_SOURCE, 'expected "engine" and "splashScreen.logo" objects');
  }
  settings.engine.builtinAssets = builtin;
  settings.splashScreen.logo.base64 = splashLogo(root);
  files.set('src/settings.json', Buffer.from(JSON.stringify(settings, null, 2) + '\n'));
  return files;
}

// Writes the files; the bundles' folders are laid anew.
export function writeFrontEnd(files, out) {
  for (const bundle of BUNDLES) rmSync(join(out, 'assets', bundle), { recursive: true, force: true });
  for (const [path, bytes] of files) {
    mkdirSync(dirname(join(out, path)), { recursive: true });
    writeFileSync(join(out, path), bytes);
  }
}

function main(argv) {
  const arg = (name) => {
    const i = argv.indexOf(name);
    return i >= 0 ? argv[i + 1] : undefined;
  };
  const root = arg('--root') ?? join(dirname(fileURLToPath(import.meta.url)), '..', '..');
  const out = arg('--out');
  if (!out) {
    process.stderr.write('usage: node tools/pack/pack.mjs [--root <repository>] --out <web-mobile folder>\n');
    return 2;
  }
  try {
    writeFrontEnd(packFrontEnd(root), out);
    return 0;
  } catch (err) {
    if (!(err instanceof PackError)) throw err;
    process.stderr.write(err.message + '\n');
    return 1;
  }
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) process.exitCode = main(process.argv.slice(2));
