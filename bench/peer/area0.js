// Area 0 of the demonstration rebuilt with Phaser's own light pipeline, for the side-by-side
// frame-rate benchmark (bench/side_by_side_bench.mjs): a 1280 x 720 WebGL view of the same
// background (the stone ground repeated over 1280 x 900, with its normal map), the four white boxes,
// the three labels and the three coloured point lights, at the place and scale our page shows them
// (design height 900 fitted to the view: zoom 0.8, the view centred on the design's centre).
// The images and the font are the built front end's own (web-mobile/, by the uuids the scene
// refers to), served beside this page.
//
// Address: area0.html?lights=N&maxLights=M
//   lights     N lights in all (1 to 20, 3 when not given): the area's three, then N - 3 more
//              evenly on the ellipse of our page's ?bench-lights=N, in the same hues
//   maxLights  Phaser's limit on the lights drawn at once (its render config's maxLights; its
//              default, 10, when not given); beyond it Phaser drops the lights farthest from the
//              view's centre
// window.peer: {ready, error, frames (frames rendered so far), lights, visibleLights}.
//
// What differs from our lighting, as far as Phaser's model reaches:
//   - no shadows: Phaser's lights pass through the boxes (ours cast shadows from these four
//     obstacles);
//   - the fall-off: Phaser's light fades as 1 - d^2 / r^2 over its radius (r = our outer radius,
//     303); ours holds full strength to the inner radius (293.8) and fades over the last 9 units;
//   - the light's height over the ground (for the normal map's shading) is Phaser's default,
//     a tenth of the radius;
//   - the ambient term: Phaser adds a flat ambient colour (ours: white at 0.4) to the lit colour;
//   - the boxes and the labels are drawn unlit in both.
(function () {
  'use strict';

  var NATIVE = '/web-mobile/assets/main/native/';
  var GROUND = NATIVE + '27/27ca57f5-66b3-47c3-8f99-95ef1152f110.png';
  var GROUND_NORMALS = NATIVE + '9e/9e0fe208-62fb-4670-84e4-a2777b82d03d.png';
  var BOX = NATIVE + 'b7/b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc.png';  // plain white
  var FONT = NATIVE + 'b1/b1c59c78-7d40-4fae-ad60-e71d23e89bee/smilesans_mini.ttf';

  var MAX_LIGHTS = 20;
  // Our scene's numbers (assets/Orvanta-samples/Scene_Orvanta.scene), in the frame of the design's
  // centre with y up; drawn here with y down.
  var AREA = { x: 3.531, y: 0, width: 1280, height: 900 };
  var OWN_LIGHTS = [
    { x: 40, y: -70.467, colour: 0x0000ff },
    { x: 0, y: -70.467, colour: 0x00ff00 },
    { x: -40, y: -70.467, colour: 0xff0000 }
  ];
  var LIGHT = { radius: 303, intensity: 0.9 };
  var ELLIPSE = { x: 440, y: 230 };  // assets/Orvanta-samples/bench_lights.h, round the area's centre
  var BOXES = [[0, 153.27], [-176.469, -70.467], [183.531, -70.467], [0, -246.73]];
  var LABELS = [
    { x: 3.531, y: 388.91, text: 'Orvanta', size: 90, colour: '#47be42', outline: true },
    { x: 3.531, y: 277.91, text: '可编辑光照系统', size: 90, colour: '#ffffff', outline: true },
    { x: 395.108, y: -308.204, text: '1:功能裁剪中 开启 3D基础功能\n2:偏好设置中 开启 保持场景主循环运行', size: 20,
      colour: '#f4ffb8', outline: false }
  ];

  window.peer = { ready: false, error: null, frames: 0, lights: 0, visibleLights: 0 };

  function refuse(text) {
    window.peer.error = text;
    console.error(text);
  }

  // A whole number from 1 to MAX_LIGHTS, or null.
  function count(params, name, fallback) {
    var value = params.get(name);
    if (value === null) return fallback;
    return /^[0-9]{1,2}$/.test(value) && Number(value) >= 1 && Number(value) <= MAX_LIGHTS ? Number(value) : null;
  }

  // Fully saturated: hue 0 red, 1/3 green, 2/3 blue (as our page colours its added lights).
  function hueColour(hue) {
    function channel(offset) {
      var h = ((hue + offset) % 1) * 6;
      return Math.round(Math.min(1, Math.max(0, Math.abs(h - 3) - 1)) * 255);
    }
    return (channel(0) << 16) | (channel(2 / 3) << 8) | channel(1 / 3);
  }

  function lightsOf(total) {
    var lights = OWN_LIGHTS.slice(0, total);
    var added = total - lights.length;
    for (var i = 0; i < added; i++) {
      var angle = Math.PI / 2 + (2 * Math.PI * i) / added;
      lights.push({ x: AREA.x + ELLIPSE.x * Math.cos(angle), y: AREA.y + ELLIPSE.y * Math.sin(angle), colour: hueColour(i / added) });
    }
    return lights;
  }

  var params = new URLSearchParams(location.search);
  var total = count(params, 'lights', 3);
  var limit = count(params, 'maxLights', undefined);
  if (total === null || limit === null) {
    refuse('peer: lights and maxLights must be whole numbers from 1 to ' + MAX_LIGHTS + ' (' + location.search + ')');
    return;
  }

  function preload() {
    this.load.image({ key: 'ground', url: GROUND, normalMap: GROUND_NORMALS });
    this.load.image('box', BOX);
  }

  function create() {
    var scene = this;
    var ground = scene.add.tileSprite(AREA.x, -AREA.y, AREA.width, AREA.height, 'ground');
    // Our tiled sprite starts its tiles at its lower-left corner.
    ground.tilePositionY = 2 * 512 - AREA.height;
    ground.setLighting(true);
    BOXES.forEach(function (c) { scene.add.image(c[0], -c[1], 'box').setDisplaySize(128, 128); });
    LABELS.forEach(function (l) {
      var style = { fontFamily: 'smilesans_mini, sans-serif', fontSize: l.size + 'px', color: l.colour, align: 'left' };
      if (l.outline) {
        style.stroke = 'rgba(8, 0, 0, 0.3)';
        style.strokeThickness = 8;
      }
      scene.add.text(l.x, -l.y, l.text, style).setOrigin(0.5, 0.5);
    });
    scene.lights.enable().setAmbientColor(0x666666);
    lightsOf(total).forEach(function (l) { scene.lights.addLight(l.x, -l.y, LIGHT.radius, l.colour, LIGHT.intensity); });
    var camera = scene.cameras.main;
    camera.setBackgroundColor('#000000');
    camera.setZoom(720 / 900);
    camera.centerOn(0, 0);
    window.peer.lights = scene.lights.getLightCount();
    scene.game.events.on('postrender', function () {
      window.peer.frames++;
      window.peer.visibleLights = scene.lights.visibleLights;
    });
    window.peer.ready = true;
  }

  function start() {
    var config = {
      type: Phaser.WEBGL,
      width: 1280,
      height: 720,
      backgroundColor: '#000000',
      banner: false,
      audio: { noAudio: true },
      scene: { preload: preload, create: create }
    };
    if (limit !== undefined) config.render = { maxLights: limit };
    new Phaser.Game(config);
  }

  // The labels' face must be there before Phaser draws their text.
  var face = new FontFace('smilesans_mini', 'url(' + FONT + ')');
  face.load().then(function (loaded) { document.fonts.add(loaded); }, function (err) {
    console.error('peer: the labels\' font cannot be loaded: ' + err);
  }).then(start).catch(function (err) { refuse('peer: ' + (err && err.message ? err.message : err)); });
})();
