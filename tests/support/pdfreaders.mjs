// SPDX-License-Identifier: Apache-2.0
// The PDF readers people use, on the PDFs the tests write: qpdf, poppler
// (pdfinfo and pdftotext), MuPDF (mutool), Ghostscript and pdf.js. What a
// reader says of a file, an error or a warning, is a complaint; a file no
// reader complains of opens cleanly everywhere.
//
//   node pdfreaders.mjs --pdfjs DIR FILE...
//       prints "FILE: READER: COMPLAINT" lines; exits 1 when there are any.
//   node pdfreaders.mjs --pdfjs DIR --serve
//       reads one path a line from standard input and answers each with
//       its complaints, "READER<tab>COMPLAINT" a line, and a line ".".
//
// DIR is where scripts/test.sh installed pdf.js (node_modules/pdfjs-dist).
// A test program asks one serving checker about all its files, so that
// Node, pdf.js and Ghostscript start once for it, not once a file.
import { execFile, spawn } from 'node:child_process';
import { readFileSync, existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';

const limitMs = 120000;  // a reader that takes longer has hung

// ---- the readers that are programs ------------------------------------------

function runProgram(program, args) {
  return new Promise((done) => {
    execFile(program, args, { timeout: limitMs, maxBuffer: 64 << 20, encoding: 'latin1' }, (error, stdout, stderr) => {
      let status = 0;
      if (error)
        status = typeof error.code === 'number' ? error.code : (error.killed ? 'killed after ' + limitMs / 1000 + ' s' : String(error.code || error.message));
      done({ status, output: stdout + stderr });
    });
  });
}

function lines(text) { return text.split('\n').map((l) => l.trimEnd()).filter((l) => l !== ''); }

// Lines that say something is wrong, or the exit status when none does.
function complaintsOf(result, isComplaint) {
  const said = lines(result.output).filter(isComplaint);
  if (result.status !== 0 && said.length === 0)
    said.push('exit status ' + result.status);
  return said;
}

async function qpdf(file) {
  const r = await runProgram('qpdf', ['--check', file]);
  // What qpdf says of every file it checks.
  const usual = /^(checking |PDF Version: |File is not (encrypted|linearized)|No syntax or stream encoding errors|errors that qpdf cannot detect)/;
  if (r.status === 0 && r.output.includes('No syntax or stream encoding errors'))
    return lines(r.output).filter((l) => !usual.test(l));
  const said = lines(r.output).filter((l) => !usual.test(l));
  return said.length ? said : ['exit status ' + r.status];
}

const errorOrWarning = (l) => /error|warning/i.test(l);

async function poppler(file) {
  const [info, text] = await Promise.all([runProgram('pdfinfo', [file]), runProgram('pdftotext', [file, '/dev/null'])]);
  return [...complaintsOf(info, errorOrWarning).map((l) => 'pdfinfo: ' + l),
          ...complaintsOf(text, errorOrWarning).map((l) => 'pdftotext: ' + l)];
}

async function mupdf(file) {
  // info loads every page's resources and the document's dictionaries;
  // draw runs every page's content.
  const [info, draw] = await Promise.all([runProgram('mutool', ['info', file]),
                                          runProgram('mutool', ['draw', '-q', '-F', 'txt', '-o', '/dev/null', file])]);
  // A note about how this mutool was built, the same for every file.
  const said = (l) => /^(error|warning):/.test(l) && l !== 'warning: ICC support is not available';
  return [...complaintsOf(info, said).map((l) => 'info: ' + l), ...complaintsOf(draw, said).map((l) => 'draw: ' + l)];
}

// ---- Ghostscript, one interpreter for many files ----------------------------

// Each file runs in a stopped context, so that an error ends the file and
// not the interpreter; everything gs says goes to one stream, in order,
// and a marker ends each file's part. Whatever gs says of a file is a
// complaint (it is quiet about a sound one). After a complaint the
// interpreter is started anew, so no state of a damaged file lingers.
const marker = 'KORDOC-PDF-READERS-DONE';
let gs = null;

function startGs() {
  // Without files to run, gs reads what it is to do from its standard
  // input, a line at a time, as at a terminal.
  const child = spawn('gs', ['-q', '-dNOPAUSE', '-dNOPROMPT', '-dPDFSTOPONERROR', '-sDEVICE=nullpage',
                             '-sstdout=%stderr', '--permit-file-read=/*'],
                      { stdio: ['pipe', 'ignore', 'pipe'] });
  const state = { child, buffer: '', waiting: null, exited: false };
  child.stderr.setEncoding('latin1');
  child.stderr.on('data', (chunk) => {
    state.buffer += chunk;
    const at = state.buffer.indexOf(marker + '\n');
    if (at >= 0 && state.waiting) {
      const said = state.buffer.slice(0, at);
      state.buffer = state.buffer.slice(at + marker.length + 1);
      const w = state.waiting;
      state.waiting = null;
      w(lines(said));
    }
  });
  const ended = (why) => {
    state.exited = true;
    if (state.waiting) {
      const w = state.waiting;
      state.waiting = null;
      w([...lines(state.buffer), why]);
    }
  };
  child.on('exit', (code) => ended('gs ended with status ' + code));
  child.on('error', (e) => ended('gs cannot run: ' + e.message));
  child.stdin.on('error', () => {});
  return state;
}

function stopGs() {
  if (gs && !gs.exited)
    gs.child.kill('SIGKILL');
  gs = null;
}

function postscriptString(text) { return '(' + text.replace(/[\\()]/g, '\\$&') + ')'; }

async function ghostscript(file) {
  if (!gs || gs.exited)
    gs = startGs();
  const state = gs;
  const said = await new Promise((done) => {
    let timer = null;
    state.waiting = (l) => { clearTimeout(timer); done(l); };
    timer = setTimeout(() => {
      state.waiting = null;
      done(['no answer in ' + limitMs / 1000 + ' s']);
    }, limitMs);
    state.child.stdin.write('{ ' + postscriptString(file) + ' run } stopped { (stopped by ) print $error /errorname get == } if ' +
                            postscriptString(marker) + ' = flush\n');
  });
  if (said.length)
    stopGs();
  return said;
}

// ---- pdf.js -----------------------------------------------------------------

let pdfjs = null, pdfjsDir = '', pdfjsMissing = '';
const heard = [];  // what pdf.js logs while it reads a file

async function loadPdfjs(dir) {
  pdfjsDir = resolve(dir, 'node_modules/pdfjs-dist');
  const module = resolve(pdfjsDir, 'legacy/build/pdf.mjs');
  if (!existsSync(module)) {
    pdfjsMissing = 'not installed: no ' + module + ' (scripts/test.sh installs it)';
    return;
  }
  for (const name of ['log', 'warn', 'error', 'info'])
    console[name] = (...args) => heard.push(args.join(' '));
  pdfjs = await import(module);
}

// Said about this machine, not about the file: pdf.js draws nothing here.
const aboutTheMachine = /^Warning: Cannot (polyfill|load)/;

async function pdfjsReader(file) {
  if (!pdfjs)
    return [pdfjsMissing];
  heard.length = 0;
  try {
    const doc = await pdfjs.getDocument({
      data: new Uint8Array(readFileSync(file)),
      verbosity: pdfjs.VerbosityLevel.WARNINGS,
      standardFontDataUrl: pdfjsDir + '/standard_fonts/',
      isEvalSupported: false,
      stopAtErrors: false,
    }).promise;
    await doc.getMetadata();
    await doc.getOutline();
    for (let n = 1; n <= doc.numPages; ++n) {
      const page = await doc.getPage(n);
      await page.getOperatorList();
      await page.getTextContent();
      await page.getAnnotations();
    }
    await doc.destroy();
  } catch (e) {
    heard.push('Error: ' + (e && e.message ? e.message : String(e)));
  }
  return heard.flatMap((h) => lines(h)).filter((l) => !aboutTheMachine.test(l));
}

// ---- all of them ------------------------------------------------------------

// What a reader says that is no fault of the file: a feature the reader
// lacks (pdf.js plays no sound and shows no movie, MuPDF draws no movie,
// and neither poppler nor MuPDF reads the Windows parameters, /Win, of a
// launch action, the only kind the engine writes), and MuPDF's note on a
// link to a page the PDF does not have, which by design leads nowhere (a
// sound whose file is missing, page 0, or a page beyond the one that the
// composer's preview of a page makes).
const noFault = [
  ['pdf.js', /^Warning: parseDestDictionary - unsupported action: "Sound"\.$/],
  ['pdf.js', /^Warning: Unimplemented annotation type "Movie", falling back to base annotation\.$/],
  ['mupdf', /^draw: error: cannot create appearance stream for Movie annotations$/],
  ['mupdf', /^draw: warning: cannot create appearance stream$/],
  // A launch link whose file entry MuPDF does not take (its own words name it).
  ['mupdf', /^draw: warning: cannot parse file \w+$/],
  ['poppler', /^(pdfinfo|pdftotext): Syntax Warning: Bad launch-type link action$/],
  ['mupdf', /^draw: error: cannot find page -?\d+ in page tree$/],
];
const isNoFault = ([reader, text]) => noFault.some(([r, pattern]) => r === reader && pattern.test(text));

async function complaints(file) {
  const path = resolve(file);
  if (!existsSync(path))
    return [['checker', 'no such file: ' + path]];
  // pdf.js runs here, alone: what it logs must be its own.
  const others = Promise.all([qpdf(path), poppler(path), mupdf(path)]);
  const js = await pdfjsReader(path);
  const [q, p, m] = await others;
  const g = await ghostscript(path);
  return [...q.map((c) => ['qpdf', c]), ...p.map((c) => ['poppler', c]), ...m.map((c) => ['mupdf', c]),
          ...g.map((c) => ['gs', c]), ...js.map((c) => ['pdf.js', c])].filter((c) => !isNoFault(c));
}

const args = process.argv.slice(2);
let serve = false;
const files = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--pdfjs')
    await loadPdfjs(args[++i]);
  else if (args[i] === '--serve')
    serve = true;
  else
    files.push(args[i]);
}
if (!pdfjs && !pdfjsMissing)
  pdfjsMissing = 'not installed: pdfreaders.mjs was given no --pdfjs folder';

const write = (text) => new Promise((done) => process.stdout.write(text, done));

if (serve) {
  const input = createInterface({ input: process.stdin, crlfDelay: Infinity });
  for await (const line of input) {
    if (line === '')
      continue;
    const said = await complaints(line);
    await write(said.map(([reader, c]) => reader + '\t' + c.replace(/[\r\n\t]/g, ' ') + '\n').join('') + '.\n');
  }
  stopGs();
  process.exit(0);
} else {
  let any = false;
  for (const file of files) {
    for (const [reader, c] of await complaints(file)) {
      any = true;
      await write(file + ': ' + reader + ': ' + c + '\n');
    }
  }
  stopGs();
  process.exit(any ? 1 : 0);
}
