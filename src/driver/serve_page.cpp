// The page that shows a session: the screen as a grid of cells in the PC's sixteen colours,
// scaled to the window, and every key of the key table sent as the bytes a terminal would
// send, so that they take the dialogue's own key path.
#include "driver/serve_page.h"

namespace driver {

namespace {

// Builds a grid of spans and a parallel array of attributes, then opens the WebSocket, so cells
// exist before the first update arrives. A message starting with "{" is parsed as JSON, and other
// text goes to paint, so an update must not begin with that character. Position, attribute and
// cursor shape persist between paint calls, so updates must be applied in order until "S" rebuilds
// the grid and resets them. Attribute 31 gives classes f15 and b1; adding 128 adds blink. The raw
// literal leaves backslashes such as \x1b for the browser's script to interpret, and its closing
// delimiter must not occur within the page.
constexpr char kPage[] = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Velbrick</title>
<style>
html, body { margin: 0; height: 100%; background: #000; color: #aaa; overflow: hidden; }
#screen { position: absolute; left: 0; top: 0; margin: 0; line-height: 1.2;
  font-family: "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace;
  white-space: pre; cursor: default; outline: none; }
#screen div { height: 1.2em; }
/* Each cell fills its whole line, so that backgrounds and box lines meet across rows. */
#screen span { display: inline-block; height: 1.2em; vertical-align: top; }
#screen span.cur-block { outline: 1px solid #fff; filter: invert(1); }
#screen span.cur-line { box-shadow: inset 0 -0.18em 0 currentColor; }
#status { position: absolute; left: 0; right: 0; bottom: 0; display: none; padding: 0.6em 1em;
  background: #0000aa; color: #fff; font: 15px sans-serif; }
#status pre { max-height: 40vh; overflow: auto; background: #000; color: #aaa; padding: 0.5em; }
#status button { font: inherit; }
.f0{color:#000}.f1{color:#0000aa}.f2{color:#00aa00}.f3{color:#00aaaa}.f4{color:#aa0000}
.f5{color:#aa00aa}.f6{color:#aa5500}.f7{color:#aaaaaa}.f8{color:#555555}.f9{color:#5555ff}
.f10{color:#55ff55}.f11{color:#55ffff}.f12{color:#ff5555}.f13{color:#ff55ff}.f14{color:#ffff55}
.f15{color:#ffffff}
.b0{background:#000}.b1{background:#0000aa}.b2{background:#00aa00}.b3{background:#00aaaa}
.b4{background:#aa0000}.b5{background:#aa00aa}.b6{background:#aa5500}.b7{background:#aaaaaa}
.blink { animation: blink 1s steps(1) infinite; }
@keyframes blink { 50% { color: transparent; } }
</style>
</head>
<body>
<pre id="screen" tabindex="0" role="application" aria-label="Application screen"></pre>
<div id="status" role="status"><span id="statusText"></span>
<pre id="results" hidden></pre>
<button id="again" type="button">Start again</button></div>
<script>
"use strict";
(function () {
  const screenEl = document.getElementById("screen");
  const statusEl = document.getElementById("status");
  const statusText = document.getElementById("statusText");
  const resultsEl = document.getElementById("results");
  let cols = 80, rows = 25, cells = [], attrs = [], cursor = [0, 0, 0], ws = null;

  function build(c, r) {
    cols = c; rows = r; cells = []; attrs = [];
    screenEl.textContent = "";
    for (let y = 0; y < rows; y++) {
      const line = document.createElement("div");
      const row = [];
      for (let x = 0; x < cols; x++) {
        const s = document.createElement("span");
        s.textContent = " ";
        s.className = "f7 b0";
        line.appendChild(s);
        row.push(s);
      }
      screenEl.appendChild(line);
      cells.push(row);
      attrs.push(new Array(cols).fill(7));
    }
    fit();
  }

  // The largest font size at which the whole screen fits the window.
  function fit() {
    const probe = document.createElement("span");
    probe.textContent = "0".repeat(10);
    probe.style.fontSize = "100px";
    screenEl.appendChild(probe);
    const w = probe.getBoundingClientRect().width / 10;
    screenEl.removeChild(probe);
    const size = Math.min(window.innerWidth / (cols * w / 100),
                          window.innerHeight / (rows * 1.2));
    screenEl.style.fontSize = Math.max(4, Math.floor(size * 10) / 10) + "px";
    const used = screenEl.getBoundingClientRect();
    screenEl.style.left = Math.max(0, (window.innerWidth - used.width) / 2) + "px";
  }
  window.addEventListener("resize", fit);

  function setClass(x, y) {
    const a = attrs[y][x];
    let k = "f" + (a & 15) + " b" + ((a >> 4) & 7);
    if (a & 128) k += " blink";
    if (cursor[2] && cursor[0] === y && cursor[1] === x)
      k += cursor[2] === 1 ? " cur-block" : " cur-line";
    cells[y][x].className = k;
  }

  // One screen update (the format is in cell_renderer.h): glyphs at the position in the
  // current attribute, ESC commands for moves, attributes, repeats, the cursor and a new size.
  let posY = 0, posX = 0, attr = 7, shape = 0;
  function put(ch) {
    if (posY < rows && posX < cols) {
      cells[posY][posX].textContent = ch;
      attrs[posY][posX] = attr;
      setClass(posX, posY);
    }
    posX++;
  }
  function paint(u) {
    const old = cursor;
    cursor = [0, 0, 0];  // no cursor drawn while the cells change
    if (old[2] && old[0] < rows && old[1] < cols) setClass(old[1], old[0]);
    let last = null;
    for (let i = 0; i < u.length;) {
      const code = u.charCodeAt(i);
      if (code === 8 || code === 9) {
        posX = code === 9 ? posX + 1 : Math.max(0, posX - 1);
        i++;
        continue;
      }
      if (code !== 27) {
        const cp = u.codePointAt(i);
        last = String.fromCodePoint(cp);
        i += last.length;
        if (cp >= 32) put(last);
        continue;
      }
      const p = [];
      let n = "";
      for (i++; i < u.length; i++) {
        const c = u[i];
        if (c >= "0" && c <= "9") n += c;
        else if (c === ";") { p.push(+n); n = ""; }
        else break;
      }
      if (n !== "") p.push(+n);
      const letter = u[i++];
      const p0 = p.length ? p[0] : 1;
      switch (letter) {
        case "H": posY = p[0] || 0; posX = p[1] || 0; break;
        case "G": posX = p[0] || 0; break;
        case "C": posX += p0; break;
        case "D": posX = Math.max(0, posX - p0); break;
        case "m": attr = (p[0] || 0) & 255; break;
        case "q": shape = p[0] || 0; break;
        case "b": if (last !== null) for (let k = 0; k < p0 && posX < cols; k++) put(last); break;
        case "S":
          build(p[0] || 80, p[1] || 25);
          posY = posX = 0; attr = 7; shape = 0;
          window.vbScreens = (window.vbScreens || 0) + 1;  // a session's first screen
          break;
      }
    }
    cursor = [posY, posX, shape];
    if (shape && posY < rows && posX < cols) setClass(posX, posY);
  }

  function show(text, results) {
    statusText.textContent = text;
    resultsEl.hidden = results === undefined;
    if (results !== undefined) resultsEl.textContent = JSON.stringify(results, null, 2);
    statusEl.style.display = "block";
  }

  function send(bytes) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(bytes);
  }

  function connect() {
    statusEl.style.display = "none";
    window.vbResults = undefined;
    const token = new URLSearchParams(location.search).get("token") || "";
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    ws = new WebSocket(scheme + "//" + location.host + "/ws?token=" + encodeURIComponent(token));
    let over = false;
    ws.onmessage = function (e) {
      if (e.data[0] !== "{") { paint(e.data); return; }
      const m = JSON.parse(e.data);
      if ("results" in m) {
        over = true;
        // The results come as the text the dialogue wrote: its JSON, shown as text when it
        // is not JSON after all.
        let results = m.results;
        if (typeof results === "string") {
          try { results = JSON.parse(results); } catch (err) { results = { text: results }; }
        }
        m.results = results;
        window.vbResults = m;
        show(results ? "The dialogue is over (" + (results.ended || "its results cannot be read") + ")."
                     : "The dialogue ended without results (status " + m.status + ").",
             results || undefined);
      } else if (m.refused || m.closed) {
        over = true;
        show(m.refused || m.closed);
      }
    };
    ws.onclose = function () { if (!over) show("The connection to the server was lost."); };
    screenEl.focus();
  }
  document.getElementById("again").addEventListener("click", connect);

  // The bytes a terminal sends for a key, by the names the browser gives keys.
  const SS3 = { ArrowUp: "A", ArrowDown: "B", ArrowRight: "C", ArrowLeft: "D", Home: "H",
    End: "F", F1: "P", F2: "Q", F3: "R", F4: "S" };
  const TILDE = { Insert: 2, Delete: 3, PageUp: 5, PageDown: 6, F5: 15, F6: 17, F7: 18,
    F8: 19, F9: 20, F10: 21, F11: 23, F12: 24 };
  function keyBytes(e) {
    const mod = 1 + (e.shiftKey ? 1 : 0) + (e.altKey ? 2 : 0) + (e.ctrlKey ? 4 : 0);
    if (e.key in SS3) {
      if (mod === 1) return /^F/.test(e.key) ? "\x1bO" + SS3[e.key] : "\x1b[" + SS3[e.key];
      return "\x1b[1;" + mod + SS3[e.key];
    }
    if (e.key in TILDE) return "\x1b[" + TILDE[e.key] + (mod === 1 ? "" : ";" + mod) + "~";
    switch (e.key) {
      case "Enter": return "\r";
      case "Tab": return e.shiftKey ? "\x1b[Z" : "\t";
      case "Backspace": return "\x7f";
      case "Escape": return "\x1b";
    }
    if (e.key.length !== 1 && !/^[\uD800-\uDBFF]/.test(e.key)) return null;
    if (e.ctrlKey && !e.altKey) {
      const c = e.key.toUpperCase().charCodeAt(0);
      if (c >= 64 && c <= 95) return String.fromCharCode(c - 64);
      if (e.key === " ") return "\x00";
      return null;
    }
    if (e.altKey && !e.ctrlKey) {
      // The letter itself, not what the keyboard layout puts on Alt with it.
      const m = /^Key([A-Z])$|^Digit([0-9])$/.exec(e.code);
      const k = m ? (m[1] || m[2]).toLowerCase() : e.key;
      return "\x1b" + k;
    }
    return e.key;
  }
  screenEl.addEventListener("keydown", function (e) {
    if (e.metaKey || e.isComposing) return;
    const bytes = keyBytes(e);
    if (bytes === null) return;
    e.preventDefault();
    e.stopPropagation();
    send(bytes);
  });
  // The browser's help, search and reload keys are the dialogue's here.
  window.addEventListener("keydown", function (e) {
    if (document.activeElement !== screenEl && /^F\d+$/.test(e.key)) {
      e.preventDefault();
      screenEl.focus();
    }
  });

  // Clicks and the wheel as a terminal reports them: xterm's SGR form, cells from 1.
  function cellAt(e) {
    const r = screenEl.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) / (r.width / cols));
    const y = Math.floor((e.clientY - r.top) / (r.height / rows));
    if (x < 0 || y < 0 || x >= cols || y >= rows) return null;
    return [x + 1, y + 1];
  }
  screenEl.addEventListener("mousedown", function (e) {
    screenEl.focus();
    if (e.button !== 0) return;
    const c = cellAt(e);
    if (!c) return;
    e.preventDefault();
    send("\x1b[<0;" + c[0] + ";" + c[1] + "M");
  });
  screenEl.addEventListener("mouseup", function (e) {
    const c = cellAt(e);
    if (e.button === 0 && c) send("\x1b[<0;" + c[0] + ";" + c[1] + "m");
  });
  screenEl.addEventListener("wheel", function (e) {
    const c = cellAt(e);
    if (!c || e.deltaY === 0) return;
    e.preventDefault();
    send("\x1b[<" + (e.deltaY < 0 ? 64 : 65) + ";" + c[0] + ";" + c[1] + "M");
  }, { passive: false });
  screenEl.addEventListener("contextmenu", function (e) { e.preventDefault(); });

  // For whoever reads the page by program: the screen as text, a line per row.
  window.vbScreenText = function () {
    return cells.map(function (row) {
      return row.map(function (s) { return s.textContent; }).join("");
    });
  };
  window.vbScreenAttrs = function () { return attrs.map(function (row) { return row.slice(); }); };

  build(80, 25);
  connect();
})();
</script>
</body>
</html>
)PAGE";

}  // namespace

// Returns a view of the constant array without copying it; the array has static storage, so the
// view stays valid for the whole run and the caller frees nothing. sizeof also counts the
// terminating zero that the literal adds, hence the minus 1: a literal of 5 characters occupies 6
// bytes and gives a view of length 5. Without the subtraction a zero byte would follow the closing
// newline of the page. The length comes from the array type, so no scan for the terminator is
// needed; were kPage changed to a pointer, sizeof would give the pointer's size instead.
std::string_view ServePage() { return std::string_view(kPage, sizeof kPage - 1); }

}  // namespace driver
