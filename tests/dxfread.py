# Lists the entities and layers of a DXF drawing as read by ezdxf in recover
# mode, one line each; "Defpoints" is left out, ezdxf adds it to every drawing.
import sys

from ezdxf import recover

doc, auditor = recover.readfile(sys.argv[1])
for e in doc.modelspace():
    kind = e.dxftype()
    if kind == 'LINE':
        print(kind, e.dxf.layer, tuple(e.dxf.start), tuple(e.dxf.end))
    elif kind == 'CIRCLE':
        print(kind, e.dxf.layer, tuple(e.dxf.center), e.dxf.radius)
    elif kind == 'ARC':
        print(kind, e.dxf.layer, tuple(e.dxf.center), e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)
    elif kind == 'MTEXT':
        print(kind, e.dxf.layer, tuple(e.dxf.insert), e.dxf.char_height, e.dxf.attachment_point, e.text)
    else:
        print(kind)
print('layers', ' '.join(layer.dxf.name for layer in doc.layers if layer.dxf.name != 'Defpoints'))
print('errors', len(auditor.errors))
