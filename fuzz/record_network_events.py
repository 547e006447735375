#!/usr/bin/env python3
"""Records the network events Debian's Chromium sends over its DevTools pipe
while it loads a small site served on 127.0.0.1 (a page with a style sheet, a
script, an image behind a redirect, a missing image and a frame), then a
second page in the same tab. Writes the "Network.*" messages as the pipe
carried them, each ended by a zero byte: those of each request into a file of
its own (FOLDER/first_load_request0.bin ...), and all of the second load into
FOLDER/second_load.bin. The session is named by its tab's target id, as the
capture knows a session's tab.

    record_network_events.py FOLDER
"""
import http.server
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import threading

PAGES = {
    '/index.html': ('text/html', b'<html><head><link rel="stylesheet" href="/style.css">'
                    b'<script src="/app.js"></script></head><body><img src="/moved.png">'
                    b'<img src="/missing.png"><iframe src="/frame.html"></iframe></body></html>'),
    '/style.css': ('text/css', b'body { color: #333; }'),
    '/app.js': ('application/javascript', b'document.title = "sample";'),
    '/image.png': ('image/png', bytes.fromhex('89504e470d0a1a0a0000000d4948445200000001000000010806000000'
                                              '1f15c4890000000d49444154789c6360000002000001e221bc330000'
                                              '000049454e44ae426082')),
    '/frame.html': ('text/html', b'<html><body>frame</body></html>'),
    '/second.html': ('text/html', b'<html><body><img src="/image.png?again"></body></html>'),
}


class Site(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = self.path.split('?')[0]
        if path == '/moved.png':
            self.send_response(302)
            self.send_header('Location', '/image.png')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if path not in PAGES:
            self.send_error(404)
            return
        kind, body = PAGES[path]
        self.send_response(200)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-store')
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Pipe:
    def __init__(self, to_browser, from_browser):
        self.to_browser, self.from_browser = to_browser, from_browser
        self.buffer = b''
        self.next_id = 0

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        os.write(self.to_browser, json.dumps(message).encode() + b'\0')
        return self.next_id

    def messages(self, seconds):
        """Yields raw messages until seconds pass without one."""
        while True:
            while b'\0' in self.buffer:
                raw, self.buffer = self.buffer.split(b'\0', 1)
                yield raw
            ready, _, _ = select.select([self.from_browser], [], [], seconds)
            if not ready:
                return
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                return
            self.buffer += chunk

    def call(self, method, params=None, session=None, events=None):
        wanted = self.send(method, params, session)
        for raw in self.messages(30):
            message = json.loads(raw)
            if message.get('id') == wanted:
                return message.get('result', {})
            if events is not None:
                events.append(raw)
        raise RuntimeError('no answer to ' + method)


def main():
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = 'http://127.0.0.1:%d' % server.server_address[1]
    commands_read, commands_write = os.pipe()
    replies_read, replies_write = os.pipe()
    profile = tempfile.mkdtemp()
    # The browser reads commands on descriptor 3 and writes on 4.
    redirect = 'exec "$0" "$@" 3<&%d 4>&%d' % (commands_read, replies_write)
    browser = subprocess.Popen(
        ['/bin/sh', '-c', redirect, '/usr/bin/chromium', '--headless', '--remote-debugging-pipe',
         '--no-first-run', '--disable-background-networking', '--user-data-dir=' + profile] +
        (['--no-sandbox'] if os.getuid() == 0 else []) + ['about:blank'],
        pass_fds=(commands_read, replies_write), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(commands_read)
    os.close(replies_write)
    pipe = Pipe(commands_write, replies_read)
    loads = []
    try:
        target = pipe.call('Target.createTarget', {'url': 'about:blank'})['targetId']
        session = pipe.call('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        pipe.call('Network.enable', {}, session)
        pipe.call('Page.enable', {}, session)
        for page in ('/index.html', '/second.html'):
            events = []
            pipe.call('Page.navigate', {'url': base + page}, session, events)
            for raw in pipe.messages(2):
                events.append(raw)
                if json.loads(raw).get('method') == 'Page.loadEventFired':
                    events.extend(pipe.messages(0.5))
                    break
            loads.append(events)
    finally:
        browser.kill()
        browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    def write(name, messages):
        with open(os.path.join(sys.argv[1], name), 'wb') as out:
            out.write(b''.join(raw + b'\0' for raw in messages))

    for load, events in zip(('first_load', 'second_load'), loads):
        network = [raw.replace(session.encode(), target.encode()) for raw in events
                   if json.loads(raw).get('method', '').startswith('Network.')]
        if load == 'second_load':
            write(load + '.bin', network)
        # Each request on its own as well: small inputs keep the fuzzer fast.
        requests = {}
        for raw in network:
            requests.setdefault(json.loads(raw)['params'].get('requestId', ''), []).append(raw)
        for number, messages in enumerate(requests.values()):
            write('%s_request%d.bin' % (load, number), messages)

if __name__ == '__main__':
    main()
