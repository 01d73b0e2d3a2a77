// The agent desktop: one WebSocket to the gateway, the login as its first
// message, the user's lines with their calls, and the event log. A dropped
// socket is opened again with the same login, and the lines' calls read anew.
'use strict';

const $ = (id) => document.getElementById(id);
const desk = {
  ws: null, nextId: 1, waiting: new Map(),
  login: null,            // {user, password, only}: kept in memory only, for a reconnect
  lines: new Map(),       // number -> {device, open, inService, calls: Map(call -> {state, from, name})}
  selected: null,         // {line, call}
  retry: 0, timer: null, loggedOut: false,
  drafts: {},             // typed numbers, kept across redraws
};

function log(text) {
  const li = document.createElement('li');
  li.textContent = new Date().toISOString().slice(11, 23) + ' ' + text;
  $('log').prepend(li);
  while ($('log').children.length > 300) $('log').lastChild.remove();
}
function setStatus(state, text) { $('status').dataset.state = state; $('status').textContent = text; }

function request(op, args = {}) {
  return new Promise((resolve, reject) => {
    if (!desk.ws || desk.ws.readyState !== WebSocket.OPEN) { reject(new Error('not connected')); return; }
    const id = desk.nextId++;
    desk.waiting.set(id, { resolve, reject, op });
    desk.ws.send(JSON.stringify(Object.assign({ id, op }, args)));
  });
}
function refused(op, error) {
  log(op + ' refused: ' + (error.name || '') + ' ' + (error.text || error.message || ''));
}
function act(op, args) { return request(op, args).catch((e) => refused(op, e)); }

const callKey = (h) => Array.isArray(h) ? h.join(':') : String(h);

function connect() {
  const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
  const ws = new WebSocket(scheme + '//' + location.host + '/api/v1/ws');
  desk.ws = ws;
  ws.onopen = () => {
    request('login', { user: desk.login.user, password: desk.login.password }).then(loggedIn, (e) => {
      $('login-error').textContent = 'Login refused: ' + e.name + ' ' + e.text;
      log('login refused: ' + e.name);
    });
  };
  ws.onmessage = (m) => {
    let msg;
    try { msg = JSON.parse(m.data); } catch (e) { log('not JSON from the gateway'); return; }
    if ('id' in msg && msg.id !== null && desk.waiting.has(msg.id)) {
      const w = desk.waiting.get(msg.id);
      desk.waiting.delete(msg.id);
      if (msg.error) { const e = new Error(msg.error.text); Object.assign(e, msg.error); w.reject(e); }
      else w.resolve(msg.result);
    } else if (msg.event) {
      onEvent(msg);
    } else if (msg.error) {
      log('gateway: ' + msg.error.name + ' ' + msg.error.text);
    }
  };
  ws.onclose = (c) => {
    for (const w of desk.waiting.values()) w.reject(Object.assign(new Error('the socket closed'), { name: 'CLOSED' }));
    desk.waiting.clear();
    if (desk.ws !== ws) return;
    desk.ws = null;
    log('socket closed ' + c.code + (c.reason ? ': ' + c.reason : ''));
    if (desk.loggedOut || c.code === 4001 || !desk.login) {
      setStatus('out', c.code === 4001 ? 'Login refused' : 'Not logged in');
      $('login').hidden = false; $('desk').hidden = true; $('logout').hidden = true;
      desk.login = desk.loggedOut ? null : desk.login;
      return;
    }
    // Dropped: open again, sooner first, at most every 10 s.
    const wait = Math.min(10000, 500 * Math.pow(2, desk.retry++));
    setStatus('reconnecting', 'Reconnecting in ' + Math.round(wait / 1000) + ' s');
    desk.timer = setTimeout(connect, wait);
  };
}

async function loggedIn(result) {
  desk.retry = 0;
  $('login').hidden = true; $('desk').hidden = false; $('logout').hidden = false;
  $('login-error').textContent = '';
  setStatus('in', 'Logged in as ' + result.user);
  log('logged in as ' + result.user + ' (server ' + result.serverVersion + ')');
  const only = desk.login.only;
  desk.lines.clear();
  for (const l of result.lines) {
    if (only.length && !only.includes(l.line)) continue;
    desk.lines.set(l.line, { device: l.device, open: false, inService: false, calls: new Map() });
  }
  render();
  for (const number of desk.lines.keys()) {
    try {
      await request('line.open', { line: number });
      const line = desk.lines.get(number);
      line.open = true;
      // The calls the line has now: those the open reported, and any the
      // gateway already tracks.
      const known = await request('line.calls', { line: number });
      for (const c of known.calls) if (!line.calls.has(c.call)) line.calls.set(c.call, { state: c.state });
    } catch (e) { refused('line.open ' + number, e); }
    render();
  }
}

function stateOf(e) {
  if (e.state) return e.state;
  for (const k of ['mCallStateName', 'mStateName']) if (e[k]) return e[k];
  return null;
}

function onEvent(e) {
  const line = e.line && desk.lines.get(e.line);
  const handle = e.call || e.mApiCallHandle || e.mCallHandle;
  const state = stateOf(e);
  log((e.line ? e.line + ' ' : '') + e.event + (state ? ' ' + state : '') + (handle ? ' ' + callKey(handle) : ''));
  if (!line) return;
  if (e.event === 'LineInServiceEvent') line.inService = true;
  if (e.event === 'LineOutOfServiceEvent') line.inService = false;
  if (e.event === 'LineClosedEvent') { line.open = false; line.calls.clear(); }
  if (handle && state) {
    const key = callKey(handle);
    const call = line.calls.get(key) || {};
    call.state = state;
    const party = e.mCallingPartyInfo, name = e.mCallingPartyName;
    if (party && party.dn) call.from = party.dn;
    if (name && (name.unicodeDisplayName || name.displayName)) call.name = name.unicodeDisplayName || name.displayName;
    if (state === 'Idle') line.calls.delete(key); else line.calls.set(key, call);
  }
  render();
}

function button(label, action, onclick) {
  const b = document.createElement('button');
  b.type = 'button'; b.textContent = label; b.dataset.action = action; b.onclick = onclick;
  return b;
}

function draft(name, cls, hint) {
  const input = document.createElement('input');
  input.className = cls; input.placeholder = hint; input.size = 8;
  input.value = desk.drafts[name] || '';
  input.oninput = () => { desk.drafts[name] = input.value; };
  return input;
}

function render() {
  const root = $('lines');
  root.textContent = '';
  let pop = null;
  for (const [number, line] of desk.lines) {
    const div = document.createElement('div');
    div.className = 'line'; div.dataset.line = number;
    const head = document.createElement('div'); head.className = 'line-head';
    const n = document.createElement('span'); n.className = 'line-number'; n.textContent = number;
    const s = document.createElement('span'); s.className = 'line-state';
    s.dataset.state = s.textContent = !line.open ? 'closed' : line.inService ? 'in service' : 'out of service';
    const to = draft('dial:' + number, 'dial-to', 'number');
    head.append(n, s, document.createTextNode(line.device), to,
      button('Dial', 'dial', () => act('line.dial', { line: number, to: to.value.trim() })));
    div.append(head);
    for (const [key, call] of line.calls) {
      const c = document.createElement('div');
      c.className = 'call'; c.dataset.call = key; c.dataset.state = call.state;
      if (desk.selected && desk.selected.call === key) c.classList.add('selected');
      c.onclick = (ev) => { if (ev.target === c) { desk.selected = { line: number, call: key }; render(); } };
      const st = document.createElement('span'); st.className = 'call-state'; st.textContent = call.state;
      const who = document.createElement('span'); who.className = 'call-party';
      who.textContent = call.from ? ' ' + call.from + (call.name ? ' (' + call.name + ')' : '') : '';
      const target = draft('to:' + key, 'call-to', 'to');
      const args = { line: number, call: key };
      c.append(st, who, document.createTextNode(' '),
        button('Answer', 'answer', () => act('call.answer', args)),
        button('Hold', 'hold', () => act('call.hold', args)),
        button('Retrieve', 'retrieve', () => act('call.retrieve', args)),
        button('Hang up', 'hangup', () => act('call.hangup', args)),
        target,
        button('Transfer', 'transfer', () => consult('call.transfer', number, key, target.value.trim())),
        button('Conference', 'conference', () => consult('call.conference', number, key, target.value.trim())));
      if (call.consult) {
        const done = call.consult.kind === 'call.transfer' ? 'call.completeTransfer' : 'call.completeConference';
        c.append(button('Complete', 'complete', () => act(done, { line: number, call: key, consult: call.consult.call })
          .then(() => { delete call.consult; render(); })));
      }
      c.append(button('Select', 'select', () => { desk.selected = { line: number, call: key }; render(); }));
      div.append(c);
      if (!pop && (call.state === 'Offering' || call.state === 'Accepted')) pop = { line: number, call: key, from: call.from, name: call.name };
    }
    root.append(div);
  }
  $('selected').textContent = desk.selected ? desk.selected.line + ' ' + desk.selected.call : 'none';
  $('pop').hidden = !pop;
  if (pop) {
    $('pop').dataset.line = pop.line; $('pop').dataset.call = pop.call;
    $('pop-line').textContent = pop.line;
    $('pop-number').textContent = pop.from || 'unknown';
    $('pop-name').textContent = pop.name ? '(' + pop.name + ')' : '';
    $('pop-answer').onclick = () => act('call.answer', { line: pop.line, call: pop.call });
  }
}

function consult(op, line, call, to) {
  request(op, { line, call, to }).then((r) => {
    const c = desk.lines.get(line).calls.get(call);
    if (c) c.consult = { kind: op, call: r.consult };
    render();
  }, (e) => refused(op, e));
}

function keypad() {
  for (const k of '123456789*0#') {
    $('keypad').append(button(k, 'dtmf', () => {
      if (desk.selected) act('call.dtmf', { line: desk.selected.line, call: desk.selected.call, digits: k });
      else log('select a call first');
    }));
  }
}

$('login').onsubmit = (ev) => {
  ev.preventDefault();
  desk.loggedOut = false;
  const only = $('only').value.split(/[ ,]+/).filter((s) => s);
  desk.login = { user: $('user').value, password: $('password').value, only };
  $('password').value = '';
  setStatus('connecting', 'Connecting');
  connect();
};
$('logout').onclick = () => {
  desk.loggedOut = true;
  clearTimeout(desk.timer);
  act('logout');
};
keypad();
