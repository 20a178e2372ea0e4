// The bundle packer on the repository's own sources (the front end it writes is consistent and
// the same on every run) and on copies with one source broken (each refused with its file and
// problem).
//
//   node --test tools/pack/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { packFrontEnd, PackError, uuidFromName } from './pack.mjs';
import { decodePng } from './png.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const json = (files, path) => JSON.parse(files.get(path).toString());

test('the packed bundles agree with their configurations and the settings', () => {
  const files = packFrontEnd(root);
  const settings = json(files, 'src/settings.json');
  for (const [bundle, pack] of [['internal', 'import/07/07c50ca06.json'], ['main', 'import/0f/0fef9909a.json']]) {
    const config = json(files, `assets/${bundle}/config.json`);
    assert.equal(config.pack, pack);
    const packed = json(files, `assets/${bundle}/${pack}`);
    assert.equal(packed.bundle, bundle);
    assert.deepEqual(packed.assets.map((a) => a.uuid).sort(), [...config.uuids].sort(), `${bundle}: pack and uuids`);
    for (const n of config.native) assert.ok(files.has(`assets/${bundle}/${n.file}`), n.file);
    assert.match(files.get(`assets/${bundle}/index.js`).toString(), new RegExp(`_registerBundleClasses\\("${bundle}"`));
  }
  const internal = json(files, 'assets/internal/config.json');
  assert.deepEqual(settings.engine.builtinAssets, internal.uuids, 'builtinAssets names exactly bundle internal');

  const main = json(files, 'assets/main/config.json');
  assert.equal(main.scenes['db://assets/Orvanta-samples/Scene_Orvanta.scene'], main.paths['db:/assets/Orvanta-samples/Scene_Orvanta'].uuid);
  const natives = Object.fromEntries(main.native.map((n) => [n.uuid, n.file]));
  assert.equal(natives['27ca57f5-66b3-47c3-8f99-95ef1152f110'], 'native/27/27ca57f5-66b3-47c3-8f99-95ef1152f110.png');
  assert.equal(natives['9e0fe208-62fb-4670-84e4-a2777b82d03d'], 'native/9e/9e0fe208-62fb-4670-84e4-a2777b82d03d.png');
  assert.equal(natives['b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc'], 'native/b7/b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc.png');
  assert.equal(natives['b1c59c78-7d40-4fae-ad60-e71d23e89bee'], 'native/b1/b1c59c78-7d40-4fae-ad60-e71d23e89bee/smilesans_mini.ttf');
  // The tile map keeps its file name; its tilesets' images are bound to the frames of their images.
  assert.equal(natives['01aac2c0-9bee-41cf-98e7-fc4dec1be361'], 'native/01/01aac2c0-9bee-41cf-98e7-fc4dec1be361/map.tmx');
  const map = json(files, 'assets/main/import/0f/0fef9909a.json').assets.find((a) => a.type === 'cc.TiledMapAsset');
  assert.deepEqual(map.data.images, [
    { source: 'barriers.png', frame: { __uuid__: 'd408ec09-9a13-4f4b-b42e-39ed9d281878@f9941' } },
    { source: 'ground.png', frame: { __uuid__: '7737b724-2fb1-49d7-8cc4-332fb8e4dc9e@f9941' } },
  ]);
  assert.deepEqual(
    files.get('assets/main/native/27/27ca57f5-66b3-47c3-8f99-95ef1152f110.png'),
    readFileSync(join(root, 'assets/Orvanta-samples/content/wall7_resized.png')),
    'native files are copied unchanged',
  );

  // effect.bin: "OVFX", version 1, then the roles of bundle internal.
  const bin = files.get('src/effect.bin');
  assert.equal(bin.toString('latin1', 0, 4), 'OVFX');
  assert.equal(bin.readUInt16LE(4), 1);
  assert.equal(bin.readUInt16LE(6), 3);
  for (const role of ['sprite-effect', 'splash-effect', 'sprite-material']) assert.ok(bin.includes(role), role);
  assert.ok(bin.includes(uuidFromName('internal', 'splash-screen')));

  const logo = settings.splashScreen.logo.base64;
  assert.ok(logo.startsWith('data:image/png;base64,'));
  assert.ok(decodePng(Buffer.from(logo.split(',')[1], 'base64')).width > 0);
});

test('packing twice gives the same bytes', () => {
  const a = packFrontEnd(root);
  const b = packFrontEnd(root);
  assert.deepEqual([...a.keys()], [...b.keys()]);
  for (const [k, v] of a) assert.ok(v.equals(b.get(k)), k);
});

// A copy of the packer's sources with one change.
function brokenCopy(change) {
  const dir = mkdtempSync(join(tmpdir(), 'orvanta-pack-'));
  for (const part of ['tools/pack/bundles', 'engine/builtin', 'engine/effects', 'assets/Orvanta/effects', 'assets/Orvanta/materials', 'assets/Orvanta-samples', 'web/src']) {
    cpSync(join(root, part), join(dir, part), { recursive: true });
  }
  change(dir);
  return dir;
}

const SCENE = 'assets/Orvanta-samples/Scene_Orvanta.scene';
const MAP = 'assets/Orvanta-samples/content/map.tmx';
const RAPTOR_ATLAS = 'assets/Orvanta-samples/content/raptorhalf.atlas';
const edit = (file, fn) => (dir) => writeFileSync(join(dir, file), fn(readFileSync(join(dir, file), 'utf8')));
const remove = (file) => (dir) => rmSync(join(dir, file));

const cases = [
  [remove(SCENE), `pack: ${SCENE}: missing`],
  [edit(SCENE, (t) => t.replace('"version": 1,', '"version": 1')), `pack: ${SCENE}: not JSON (line 4, column 3)`],
  [edit(SCENE, (t) => t.replace('"format": "orvanta.scene"', '"format": "other"')), `pack: ${SCENE}: "format" must be "orvanta.scene"`],
  [
    edit(SCENE, (t) => t.replace('"name": "Lighting2DSystem"', '"name": "Lighting2DSystem", "colour": 1')),
    `pack: ${SCENE}: nodes[0].children[0]: unknown node key "colour"`,
  ],
  [
    edit(SCENE, (t) => t.replace('27ca57f5-66b3-47c3-8f99-95ef1152f110@f9941', '27ca57f5-66b3-47c3-8f99-95ef1152f110@f9942')),
    `pack: ${SCENE}: nodes[1].children[1].children[0].components[1]._spriteFrame: the asset "27ca57f5-66b3-47c3-8f99-95ef1152f110@f9942" is in no bundle`,
  ],
  [
    edit('assets/Orvanta-samples/content/whiterect.png', () => 'not a png'),
    'pack: assets/Orvanta-samples/content/whiterect.png: not a PNG file',
  ],
  [
    edit('assets/Orvanta-samples/content/smilesans_mini.ttf', () => '<!DOCTYPE html>'),
    'pack: assets/Orvanta-samples/content/smilesans_mini.ttf: not a TrueType font',
  ],
  [
    edit('engine/builtin/effects/splash-screen.effect', (t) => t.replace('@shader splash-fs glsl100', '@shader splash-fs-old glsl100')),
    'pack: engine/builtin/effects/splash-screen.effect: shader splash-fs needs both forms, glsl300 and glsl100',
  ],
  [
    edit('engine/builtin/effects/splash-screen.effect', (t) => t.replace('@shader splash-vs glsl300', '@chunk a\n@end\n@chunk a\n@end\n@shader splash-vs glsl300')),
    'pack: engine/builtin/effects/splash-screen.effect: line 13: chunk a given twice',
  ],
  [
    edit('engine/builtin/materials/ui-sprite-material.json', (t) => t.replace('"builtin-sprite"', '"builtin-sprites"')),
    'pack: engine/builtin/materials/ui-sprite-material.json: the effect "builtin-sprites" is not packed before this material',
  ],
  [
    edit('tools/pack/bundles/main.json', (t) => t.replace('"uuid": "9e0fe208-62fb-4670-84e4-a2777b82d03d"', '"uuid": "27ca57f5-66b3-47c3-8f99-95ef1152f110"')),
    'pack: tools/pack/bundles/main.json: assets[5]: the uuid 27ca57f5-66b3-47c3-8f99-95ef1152f110 is used twice',
  ],
  [
    edit('tools/pack/bundles/main.json', (t) => t.replace('"rect": [326, 150, 150, 150]', '"rect": [326, 900, 150, 150]')),
    'pack: assets/Orvanta-samples/content/light-sprites.png: the frame "lighttag" [326, 900, 150, 150] reaches beyond the 512 × 1024 image',
  ],
  [
    edit('tools/pack/bundles/main.json', (t) => t.replace('"id": "7f3d2"', '"id": "8c0a4"')),
    'pack: tools/pack/bundles/main.json: assets[10]: frames[2]: its name or id is used twice',
  ],
  [
    edit('tools/pack/bundles/main.json', (t) => t.replace('"images": {"barriers.png": "barriers", "ground.png": "ground"}', '"images": {"barriers.png": "barriers"}')),
    `pack: ${MAP}: the image "ground.png" is bound to no sprite frame in "images"`,
  ],
  [
    edit('tools/pack/bundles/main.json', (t) => t.replace('"ground.png": "ground"}', '"ground.png": "barriers"}')),
    `pack: ${MAP}: the image "ground.png" is 32 × 32 in the map, its frame "barriers" 192 × 192`,
  ],
  [
    edit('tools/pack/bundles/main.json', (t) => t.replace('"ground.png": "ground"}', '"ground.png": "ground", "rocks.png": "ground"}')),
    `pack: ${MAP}: "images" binds "rocks.png", which the map does not name`,
  ],
  [
    edit(MAP, (t) => t.replace('<image source="ground.png"', '<image source="grounds.png"')),
    `pack: ${MAP}: the image "grounds.png" is bound to no sprite frame in "images"`,
  ],
  [
    edit(MAP, (t) => t.replace('<tileset firstgid="37" name="ground"', '<tileset firstgid="37" source="ground.tsx"/><tileset name="ground"')),
    `pack: ${MAP}: the tileset file "ground.tsx" is not packed: embed the tileset in the map`,
  ],
  [
    edit(RAPTOR_ATLAS, (t) => t.replace('size: 1024,512', 'size: 1024,1024')),
    `pack: ${RAPTOR_ATLAS}: the page "raptorhalf.png" is 1024 × 1024, its image 1024 × 512`,
  ],
  [
    edit(RAPTOR_ATLAS, (t) => t.replace('raptorhalf.png', 'raptor.png')),
    `pack: ${RAPTOR_ATLAS}: the page "raptor.png" has no image in "textures"`,
  ],
  [
    edit('tools/pack/bundles/main.json', (t) => t.replace('"textures": {"raptorhalf.png": "raptorhalf_page"}', '"textures": {"raptorhalf.png": "raptor"}')),
    `pack: ${RAPTOR_ATLAS}: the page "raptorhalf.png": the image "raptor" is not packed in this bundle`,
  ],
  [
    edit('assets/Orvanta-samples/content/raptorhalf.json', (t) => t.replace('"spine": "3.8.99"', '"spine": "4.1.20"')),
    'pack: assets/Orvanta-samples/content/raptorhalf.json: skeleton.spine: expected a 3.8 export, got "4.1.20"',
  ],
];

test('a missing or malformed source stops the packer with its file and problem', () => {
  for (const [change, message] of cases) {
    const dir = brokenCopy(change);
    try {
      assert.throws(() => packFrontEnd(dir), (err) => err instanceof PackError && err.message === message, message);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
});
