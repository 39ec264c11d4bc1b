# Parses an HTML report (Windows-1252 bytes) with html5lib and prints one line
# per parse error code, then every <img src> of the document.
import sys

import html5lib

with open(sys.argv[1], 'rb') as f:
    text = f.read().decode('cp1252')
parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder('etree'), namespaceHTMLElements=False)
doc = parser.parse(text)
for position, code, data in parser.errors:
    print('error', code)
for img in doc.iter('img'):
    print('img', img.get('src'))
