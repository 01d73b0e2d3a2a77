#!/usr/bin/env node
// Makes a call through plexor-gateway and prints its states, with Node and
// Debian's node-ws.
//
//   call.js --user ctiapp --password-file FILE [--url ws://127.0.0.1:8748/api/v1/ws]
//           [--from 1001] [--to 1002] [--answer]
//
// With --answer the called line (one of the same user's) answers, and the
// caller hangs up once connected.
'use strict';

const fs = require('fs');
let WebSocket;
try { WebSocket = require('ws'); } catch (e) { WebSocket = require('/usr/share/nodejs/ws'); }

const args = { url: 'ws://127.0.0.1:8748/api/v1/ws', user: 'ctiapp', from: '1001', to: '1002', answer: false };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === '--answer') args.answer = true;
  else if (a.startsWith('--') && i + 1 < process.argv.length) args[a.slice(2).replace('password-file', 'passwordFile')] = process.argv[++i];
  else { console.error('usage: call.js --password-file FILE [--url URL] [--user U] [--from N] [--to N] [--answer]'); process.exit(2); }
}
if (!args.passwordFile) { console.error('call.js: --password-file is needed'); process.exit(2); }
const password = fs.readFileSync(args.passwordFile, 'utf8').trim();

const ws = new WebSocket(args.url);
const waiting = new Map();
let nextId = 1;
let call = null;
const timer = setTimeout(() => { console.error('call.js: no end within 60 s'); process.exit(1); }, 60000);

function request(op, members = {}) {
  const id = nextId++;
  ws.send(JSON.stringify(Object.assign({ id, op }, members)));
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject, op }));
}
const handle = (h) => Array.isArray(h) ? h.join(':') : h;
function done(code) { clearTimeout(timer); ws.close(); process.exitCode = code; }

ws.on('message', (data) => {
  const msg = JSON.parse(data.toString());
  if (msg.id !== undefined && waiting.has(msg.id)) {
    const w = waiting.get(msg.id);
    waiting.delete(msg.id);
    if (msg.error) w.reject(new Error(`${w.op} refused: ${msg.error.name} ${msg.error.text}`));
    else w.resolve(msg.result);
    return;
  }
  if (!msg.event) return;
  if (args.answer && msg.line === args.to && msg.event === 'LineNewCallEvent')
    request('call.answer', { line: args.to, call: handle(msg.mCallHandle) }).catch(fail);
  const state = msg.mCallStateName || msg.state;
  if (msg.line !== args.from || !call || handle(msg.mApiCallHandle || msg.call) !== call || !state) return;
  console.log(`${args.from} ${state}`);
  if (state === 'Connected' && args.answer) request('call.hangup', { line: args.from, call }).catch(fail);
  if ((state === 'Ringback' && !args.answer) || state === 'Idle' || state === 'Busy') done(0);
});
ws.on('close', (code, reason) => { if (process.exitCode === undefined) { console.error(`call.js: closed ${code} ${reason}`); process.exit(1); } });
ws.on('error', (e) => fail(e));
function fail(e) { console.error('call.js: ' + e.message); clearTimeout(timer); process.exit(1); }

ws.on('open', async () => {
  try {
    await request('login', { user: args.user, password });
    await request('line.open', { line: args.from });
    if (args.answer) await request('line.open', { line: args.to });
    call = (await request('line.dial', { line: args.from, to: args.to })).call;
    console.log(`call ${call} from ${args.from} to ${args.to}`);
  } catch (e) { fail(e); }
});
