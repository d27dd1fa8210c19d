// The page around the game: canvas size, loading bar, saves in the browser's storage, messages.
"use strict";
(function () {
  var query = new URLSearchParams(location.search);
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var bar = document.getElementById("bar");
  var statusLine = document.getElementById("status");
  var message = document.getElementById("message");
  var notice = document.getElementById("notice");
  var saveDir = "/save";
  var started = performance.now();
  // What the game printed, for the browser test and anyone reading the console.
  var page = (window.crowdbus = { lines: [], errors: [], firstFrameMs: -1, exitCode: null, saved: 0,
    // The main thread's share of the last frames (a ring), for the frame-rate benchmark.
    workMs: new Float64Array(4096), workCount: 0 });

  function fail(text) {
    message.textContent = text;
    message.hidden = false;
    loading.hidden = true;
    page.failure = text;
  }
  function missingFile(name, detail) {
    fail("A file of the game could not be loaded (" + name + (detail ? ": " + detail : "") +
      "). Reload the page; if it stays, the site is incomplete.");
  }
  function note(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  // A phone's fill rate is the limit, so the drawable is at most twice the page's pixels.
  var realRatio = window.devicePixelRatio || 1;
  var ratio = Math.min(realRatio, Number(query.get("dpr")) || 2);
  Object.defineProperty(window, "devicePixelRatio", { get: function () { return ratio; } });

  // Portrait: the whole viewport on a phone, a 9:16 column in the middle of a landscape screen.
  // Only the CSS size is set: SDL takes a canvas whose CSS size differs from its pixel size as
  // sized by the page, and gives it CSS size × pixel ratio pixels, on every resize too.
  function fit() {
    var w = window.innerWidth, h = window.innerHeight;
    if (w / h > 9 / 16) w = Math.round(h * 9 / 16);
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
  }
  fit();
  window.addEventListener("resize", fit);

  // The page's options are the command line's: ?autoplay=3&seed=1, ?levels=5, ?overlay=1 (F1).
  var args = ["--data-dir", saveDir, "--assets", "/assets"];
  if (query.has("autoplay")) {
    args.push("--autoplay");
    if (query.get("autoplay") !== "") args.push("--levels", query.get("autoplay"));
  }
  if (query.has("levels") && !query.has("autoplay")) args.push("--levels", query.get("levels"));
  if (query.has("seed")) args.push("--seed", query.get("seed"));

  var probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    fail("This browser has no WebGL 2, which the game needs to draw. A current Chrome, Firefox or Safari has it.");
    return;
  }
  // A browser names its renderer to the game only as "WebGL", so the desktop's choice of a smaller
  // 3D view on a software rasteriser is made here, from the renderer the browser admits to.
  if (query.has("render-scale")) {
    args.push("--render-scale", query.get("render-scale"));
  } else {
    var info = probe.getExtension("WEBGL_debug_renderer_info");
    var renderer = info ? String(probe.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
    page.renderer = renderer;
    if (/SwiftShader|llvmpipe|softpipe|Software/i.test(renderer)) args.push("--render-scale", "0.5");
  }
  var loseProbe = probe.getExtension("WEBGL_lose_context");
  if (loseProbe) loseProbe.loseContext();

  // Saves: the game's data folder lives in IndexedDB; a changed frame's file is copied there.
  var syncing = false, syncAgain = false, storageOk = true;
  function syncSaves() {
    if (!storageOk) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) {
        storageOk = false;
        var full = error.name === "QuotaExceededError" || /quota/i.test(String(error));
        note("Progress cannot be saved: the browser's storage is " + (full ? "full" : "refused") + " (" + error + ").");
      } else {
        page.saved++;
      }
      if (syncAgain) { syncAgain = false; syncSaves(); }
    });
  }
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then(function (granted) { page.persistent = granted; }, function () {});
  }

  // Sound may only start from a touch, click or key; the audio context waits for the first one.
  function unlockSound() {
    var sdl = window.Module && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") sdl.audioContext.resume();
  }
  ["touchend", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, unlockSound, { capture: true });
  });

  window.addEventListener("error", function (event) {
    var text = String(event.message || event.error || "unknown error");
    if (/NetworkError|Not Found|crowdbus\.data|\.wasm/.test(text)) {
      missingFile(/\.wasm/.test(text) ? "crowdbus.wasm" : "crowdbus.data", text);
    } else if (!page.failure) {
      fail("The game stopped: " + text);
    }
  });

  window.Module = {
    canvas: canvas,
    arguments: args,
    crowdbusOverlay: query.get("overlay") === "1",
    print: function (line) {
      page.lines.push(line);
      console.log(line);
    },
    printErr: function (line) {
      console.warn(line);
      // The game's own error lines (a damaged asset among them) are shown, not only logged.
      if (/\berror\b|could not|cannot|damaged|missing/i.test(line) && !/^crowdbus: [0-9.]+ ms wall/.test(line)) {
        page.errors.push(line);
        note(line);
      }
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) {
        bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + "%";
        statusLine.textContent = "Loading " + Math.round(Number(m[2]) / 1048576 * 10) / 10 + " MB";
      } else if (text) {
        statusLine.textContent = text;
      }
    },
    preRun: [function () {
      FS.mkdir(saveDir);
      try {
        FS.mount(IDBFS, {}, saveDir);
      } catch (error) {
        storageOk = false;
        note("Progress cannot be saved in this browser (" + error + ").");
        return;
      }
      Module.addRunDependency("saves");
      FS.syncfs(true, function (error) {
        if (error) {
          storageOk = false;
          note("Progress cannot be saved: the browser's storage is refused (" + error + ").");
        }
        Module.removeRunDependency("saves");
      });
    }],
    crowdbusFirstFrame: function () {
      page.firstFrameMs = performance.now() - started;
      loading.hidden = true;
    },
    crowdbusSavesChanged: syncSaves,
    crowdbusFrameWork: function (ms) {
      page.workMs[page.workCount++ % page.workMs.length] = ms;
    },
    onExit: function (code) {
      page.exitCode = code;
      syncSaves();
      if (code !== 0) {
        var last = page.errors.length ? page.errors[page.errors.length - 1] : "";
        fail("The game stopped (exit code " + code + ")" + (last ? ": " + last : "."));
      }
    },
    onAbort: function (what) {
      // The runtime gives up on a wasm that could not be fetched with a message about fetching.
      if (/fetching of the wasm|prepare wasm|\.wasm/.test(String(what))) missingFile("crowdbus.wasm");
      else if (!page.failure) fail("The game stopped: " + what);
    },
  };

  var script = document.createElement("script");
  script.src = "crowdbus.js";
  script.onerror = function () {
    missingFile("crowdbus.js");
  };
  document.body.appendChild(script);
})();
