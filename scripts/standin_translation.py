#!/usr/bin/env python3
"""A loopback stand-in for the translation service, for screenshots: answers every request
(also one sent to it as an HTTP proxy) with a fixed translation chosen by the source language.
Writes the port it listens on into the file named by its first argument. With --stall as the
second argument it reads each request and never answers, until the client closes."""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

# Each answer mixes the two scripts: a line of the other language stands on its own between the
# lines of the target language, as a name or a quoted term does in a real text.
TRANSLATIONS = {
    "en": "مرحبا بالعالم. هذا مترجم صغير بين الإنجليزية والعربية.\n"
          "Zarnovel 1.0, \"Hello, world!\"\n"
          "يقرأ النص العربي من اليمين إلى اليسار، وكلمة world تبقى كما هي.",
    "ar": "Hello, world. This is a small translator between English and Arabic.\n"
          "«مرحبا بالعالم»: 2 كلمتان.\n"
          "Arabic text reads from right to left; the word مرحبا means hello.",
}
# The words of the dictionary's pictures get a word.
WORDS = {"book": "كتاب", "كتاب": "Book",
         # A vocalised answer, for the pictures of the vowel-mark toggle and the Latin letters.
         "A very nice book, my friend.": "كِتَابٌ جَمِيلٌ جِدًّا يَا صَدِيقِي.",
         # The notice that the pictures of text on the screen read, its two lines as one.
         "يرجى إبقاء هذا الباب مغلقا طوال الليل والنهار": "Please keep this door closed day and night."}


STALL = len(sys.argv) > 2 and sys.argv[2] == "--stall"


class Handler(BaseHTTPRequestHandler):
    def answer(self, fields):
        if STALL:
            self.rfile.read(1)  # returns when the client closes
            self.close_connection = True
            return
        source = fields.get("sl", ["en"])[0]
        text = fields.get("text", [""])[0]
        translation = WORDS.get(" ".join(text.split()), TRANSLATIONS.get(source, "?"))
        body = json.dumps({"sentences": [{"trans": translation}]}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.answer(parse_qs(urlsplit(self.path).query))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.answer(parse_qs(self.rfile.read(length).decode("ascii", "replace")))

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as port_file:
    port_file.write(str(server.server_port))
server.serve_forever()
