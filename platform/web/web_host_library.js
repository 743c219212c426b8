// The browser side of the web host: the clock's suspended waits, the canvas, the page's text and
// words for a screen reader, local storage and Web Audio. The C++ side calls these functions; the
// page (index.html) calls the page functions put on Module here (qvKeyDown, qvSetCanvasStep,
// qvCountSquares, qvStartAudio, qvMuteSound), and gives the page's own that they call
// (qvScreenText, qvAnnounce).

mergeInto(LibraryManager.library, {
  $qvWeb: {
    host: 0,       // the WebHost, once it is made
    waiter: null,  // the suspended wait: {wakeUp, timer}
    resumeQueued: false,
    programMs: 0,     // the time the program has run after its waits, for the page's figures
    context2d: null,
    imageData: null,
    audio: null,  // {context, node, output, idleFrames, suspendedForIdle}
    storagePrefix: 'quendravolik:',
    // The bytes of a stored file, a character each; null for a text that holds a character
    // above 0xFF, which the page never stores.
    bytesOfText: function(text) {
      if (typeof text !== 'string') return null;
      var bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) {
        var code = text.charCodeAt(i);
        if (code > 0xFF) return null;
        bytes[i] = code;
      }
      return bytes;
    },
    // A wait ends: the program resumes (never from inside a call into the program).
    resume: function() {
      qvWeb.resumeQueued = false;
      var waiter = qvWeb.waiter;
      if (!waiter) return;
      qvWeb.waiter = null;
      if (waiter.timer !== null) clearTimeout(waiter.timer);
      var start = performance.now();
      waiter.wakeUp();  // runs the program until its next wait
      qvWeb.programMs += performance.now() - start;
    },
    queueResume: function() {
      if (qvWeb.resumeQueued) return;
      qvWeb.resumeQueued = true;
      queueMicrotask(qvWeb.resume);
    },
    // Called directly, not through ccall: during a wait ccall would take the suspended program
    // for the call's own and answer with a promise.
    keyDown: function(code, key, modifiers) {
      if (!qvWeb.host) return false;
      var codeText = allocateUTF8(code);
      var keyText = allocateUTF8(key);
      var taken = _qv_web_key_down(qvWeb.host, codeText, keyText, modifiers) !== 0;
      _free(codeText);
      _free(keyText);
      return taken;
    },
  },

  qv_web_ready__deps: ['$qvWeb'],
  qv_web_ready: function(host) {
    qvWeb.host = host;
    Module['qvKeyDown'] = qvWeb.keyDown;
    Module['qvSetCanvasStep'] = function(step) { _qv_web_set_canvas_step(host, step); };
    // Called directly too: the words it says go to the page at once, even during a wait.
    Module['qvCountSquares'] = function() { _qv_web_count_squares(host); };
    Module['qvProgramMs'] = function() { return qvWeb.programMs; };
    // Keys typed while the page loaded are the program's first keys.
    var early = Module['qvEarlyKeys'] || [];
    Module['qvEarlyKeys'] = [];
    early.forEach(function(k) { qvWeb.keyDown(k[0], k[1], k[2]); });
  },

  // The programs have ended and the host is gone: the page's keys no longer reach it.
  qv_web_host_closed__deps: ['$qvWeb'],
  qv_web_host_closed: function() {
    qvWeb.host = 0;
    qvWeb.imageData = null;
    Module['qvKeyDown'] = null;
    Module['qvSetCanvasStep'] = null;
    Module['qvCountSquares'] = null;
  },

  // The shown page's text, its rows parted by line feeds, whenever it changes.
  qv_web_screen_text: function(text) {
    if (Module['qvScreenText']) Module['qvScreenText'](UTF8ToString(text));
  },

  // Words said of play, one sentence at a time.
  qv_web_announce: function(words) {
    if (Module['qvAnnounce']) Module['qvAnnounce'](UTF8ToString(words));
  },

  qv_web_now_ms: function() { return performance.now(); },

  qv_web_sleep__deps: ['$qvWeb'],
  qv_web_sleep: function(timeout_ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var waiter = {wakeUp: wakeUp, timer: null};
      qvWeb.waiter = waiter;
      if (timeout_ms >= 0) waiter.timer = setTimeout(qvWeb.resume, timeout_ms);
    });
  },

  qv_web_request_resume__deps: ['$qvWeb'],
  qv_web_request_resume: function() { qvWeb.queueResume(); },

  qv_web_present__deps: ['$qvWeb'],
  qv_web_present: function(pixels, x, y, width, height) {
    var first = !qvWeb.context2d;
    if (first) {
      // The first picture: how long the page took to show its program.
      document.body.dataset.firstFrameMs = performance.now().toFixed(0);
      qvWeb.context2d = Module['qvContext'];  // the page's own (index.html)
    }
    // The image is a view of the program's memory, of the rectangle's own size; it is made
    // again when the memory has grown or the rectangle has moved in it or changed its size.
    var image = qvWeb.imageData;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels ||
        image.width !== width || image.height !== height) {
      image = qvWeb.imageData = new ImageData(
          new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    }
    qvWeb.context2d.putImageData(image, x, y);
    // The page stops saying that it loads.
    if (first && Module['qvFirstPicture']) Module['qvFirstPicture']();
  },

  // The canvas pixels to a page pixel that the page asks for (Module.qvCanvasStep).
  qv_web_canvas_step: function() { return Module['qvCanvasStep'] || 1; },

  qv_web_program_started: function(name) {
    document.body.dataset.program = UTF8ToString(name);
    if (Module['qvProgramStarted']) Module['qvProgramStarted']();
  },

  qv_web_programs_ended: function(exit_code) {
    document.body.dataset.program = '';
    document.body.dataset.exitCode = String(exit_code);
    document.body.classList.add('ended');
    if (Module['qvEnded']) Module['qvEnded'](exit_code);
  },

  // The folder the program starts with: the files the page loaded from its server, and the
  // files the programs wrote before, kept in local storage under storagePrefix + name. Stored
  // entries that the page cannot have written are left out: a name that is empty, holds a
  // folder part or a NUL, or is that of one of the server's files (which a corrupt entry must
  // not replace), and a text with a character above 0xFF (the page stores a byte a character).
  qv_web_load_files__deps: ['$qvWeb'],
  qv_web_load_files: function(files) {
    var served = Module['qvFiles'] || [];
    var servedNames = {};
    served.forEach(function(file) { servedNames[file.name] = true; });
    var stored = [];
    try {
      for (var i = 0; i < localStorage.length; ++i) {
        var storageKey = localStorage.key(i);
        if (storageKey === null || storageKey.indexOf(qvWeb.storagePrefix) !== 0) continue;
        var name = storageKey.substring(qvWeb.storagePrefix.length);
        if (name === '' || /[\/\0]/.test(name) || servedNames.hasOwnProperty(name)) continue;
        var bytes = qvWeb.bytesOfText(localStorage.getItem(storageKey));
        if (bytes) stored.push({name: name, bytes: bytes});
      }
    } catch (e) {
      // A page without local storage starts with the server's files only.
    }
    served.concat(stored).forEach(function(file) {
      var data = _malloc(Math.max(file.bytes.length, 1));
      HEAPU8.set(file.bytes, data);
      ccall(
          'qv_web_add_file', null, ['number', 'string', 'number', 'number'],
          [files, file.name, data, file.bytes.length]);
      _free(data);
    });
  },

  // A file the programs changed is stored whole, or, when only bytes were added to what storage
  // holds already (a record appended to), by those bytes alone.
  qv_web_keep_file__deps: ['$qvWeb'],
  qv_web_keep_file: function(name, data, size, unchanged) {
    var text = function(from) {
      var parts = [];
      for (var at = from; at < size; at += 8192) {
        parts.push(String.fromCharCode.apply(
            null, HEAPU8.subarray(data + at, data + Math.min(size, at + 8192))));
      }
      return parts.join('');
    };
    try {
      var storageKey = qvWeb.storagePrefix + UTF8ToString(name);
      var stored = unchanged > 0 ? localStorage.getItem(storageKey) : null;
      localStorage.setItem(storageKey, stored !== null && stored.length === unchanged ?
                                           stored + text(unchanged) : text(0));
    } catch (e) {
      // Without local storage, or with it full, the file lives as long as the page.
    }
  },

  qv_web_audio_available: function() { return (typeof AudioContext !== 'undefined') ? 1 : 0; },

  // The page's sound switch as it stands when the sound card is made (Module.qvSoundMuted).
  qv_web_sound_muted: function() { return Module['qvSoundMuted'] ? 1 : 0; },

  // The audio node pulls a block of samples from the program whenever the context needs one. It
  // runs only while sound may play: once the sound player has stayed idle for a second the
  // context is suspended, and queued notes or a bell bring it back.
  qv_web_audio_open__deps: ['$qvWeb'],
  qv_web_audio_open: function(output, sample_rate_hz, frames) {
    var audio = {context: null, node: null, output: output, idleFrames: 0, suspendedForIdle: false};
    // A resume or suspend still pending when the programs end is refused by the closed context:
    // nothing is left to play then.
    audio.settle = function(change) { change.catch(function() {}); };
    audio.resume = function() { audio.settle(audio.context.resume()); };
    qvWeb.audio = audio;
    // The page switches the sound off and on.
    Module['qvMuteSound'] = function(muted) { _qv_web_audio_mute(output, muted ? 1 : 0); };
    var idleLimit = sample_rate_hz;
    // Browsers let audio start only from a key or a touch.
    Module['qvStartAudio'] = function() {
      if (audio.context) {
        // Suspended while idle, or made at a touch that did not yet count as a gesture.
        if (audio.suspendedForIdle || audio.context.state !== 'running') {
          audio.suspendedForIdle = false;
          audio.idleFrames = 0;
          audio.resume();
        }
        return;
      }
      audio.context = new AudioContext({sampleRate: sample_rate_hz, latencyHint: 'interactive'});
      audio.node = audio.context.createScriptProcessor(frames, 0, 1);
      audio.node.onaudioprocess = function(event) {
        var samples = event.outputBuffer.getChannelData(0);
        var rendered = _qv_web_audio_render(audio.output, samples.length);
        if (rendered === 0) {
          samples.fill(0);
        } else {
          samples.set(HEAPF32.subarray(rendered >> 2, (rendered >> 2) + samples.length));
        }
        if (!_qv_web_audio_idle(audio.output)) {
          audio.idleFrames = 0;
          return;
        }
        audio.idleFrames += samples.length;
        if (audio.idleFrames >= idleLimit && !audio.suspendedForIdle) {
          audio.suspendedForIdle = true;
          audio.settle(audio.context.suspend());
        }
      };
      audio.node.connect(audio.context.destination);
      audio.resume();
    };
  },

  // The output goes away: its node stops pulling and is disconnected, and its context closed.
  qv_web_audio_close__deps: ['$qvWeb'],
  qv_web_audio_close: function(output) {
    var audio = qvWeb.audio;
    if (!audio || audio.output !== output) return;
    qvWeb.audio = null;
    Module['qvStartAudio'] = null;
    Module['qvMuteSound'] = null;
    if (!audio.context) return;
    audio.node.onaudioprocess = null;
    audio.node.disconnect();
    audio.context.close();
  },

  qv_web_audio_wake__deps: ['$qvWeb'],
  qv_web_audio_wake: function() {
    var audio = qvWeb.audio;
    if (audio && audio.context && audio.suspendedForIdle) Module['qvStartAudio']();
  },
});
