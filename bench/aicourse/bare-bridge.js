// The AI-course page's bridge without the client: the calls the lesson page makes are answered at once, and the
// same frames as the client's (the teacher's 640x360 I420 picture and the own camera's at 15 frames a second, 20 ms
// audio frames of 16 kHz mono) come from timers, each in an ArrayBuffer of its own as the client hands them over.
(function () {
  var W = 640, H = 360, N = W * H * 3 / 2, pictures = [];
  for (var k = 0; k < 8; k++) {
    var p = new Uint8Array(N);
    for (var y = 0; y < H; y++)
      for (var x = 0; x < W; x++)
        p[y * W + x] = (x + y + 16 * k) & 255;
    p.fill(128, W * H);
    pictures.push(p);
  }
  var sound = new Uint8Array(640), onVideo = null, onAudio = null, onEvent = null, n = 0;
  function frame(uid, stream, picture) {
    return { uid: uid, streamId: stream, width: W, height: H, rotation: 0, buffer: picture.slice().buffer };
  }
  function answer(callback, value) {
    if (typeof callback === "function")
      setTimeout(function () { callback(value); }, 0);
  }
  window.NaBridge = {
    log: function () {},
    Quenta: {
      RegisterCallBack: function (f) { onEvent = f; },
      RegisterVideoDataCallBack: function (f) { onVideo = f; },
      RegisterAudioDataCallBack: function (f) { onAudio = f; },
      CallNative: function (method, params, callback) {
        var p = {};
        try { p = JSON.parse(params); } catch (e) {}
        if (method === "aiCourse/zov" && p.action === 1)
          answer(callback, true);
        else if (method === "aiCourse/device" && p.action === 0)
          answer(callback, JSON.stringify({ camera: [{ deviceindex: "0", devicename: "Sim Camera" }] }));
        else if (method === "aiCourse/device")
          answer(callback, true);
      }
    }
  };
  setInterval(function () {
    if (!onVideo)
      return;
    n++;
    onVideo(frame("9001", "9001_video", pictures[n % 8]));
    onVideo(frame("700001", "700001_preview", pictures[(n + 4) % 8]));
  }, 66);
  setInterval(function () {
    if (onAudio)
      onAudio({ uid: "9001", streamId: "9001_audio", sampleRate: 16000, channelCount: 1, bytesPerSample: 2,
        volum: 40, buffer: sound.slice().buffer });
  }, 20);
})();
