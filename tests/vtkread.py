#!/usr/bin/env python3
"""Reads res2vtk's files back through an independent reader and checks them: VTK,
from Debian's python3-vtk9 or from ParaView's python3-paraview (the two install
the same vtkmodules package, which is why Debian lets only one of them in), else
meshio (python3-meshio). VTKREAD_READER=vtk or =meshio picks one of them.

  vtkread.py reader                         names the reader found (exit 77: none)

  vtkread.py compare PVD RES MESH NODE...   every file of the collection against
      the text result file and the text mesh file: point and cell counts, each
      cell's points and material against its element's, every nodal result at
      the given nodes and every Gauss-point result of every element (a mode's
      array "<name> (<units>)" at time k is the result "<name>_k (<units>)")
  vtkread.py same PVD PVD                   two collections hold the same files, points,
      cells and arrays (values within the six digits of the text form)
  vtkread.py demo VTU                       the result writer's demonstration file:
      Temperature 20 + 5x and Velocity (1 + y, 0.5x, 0) at every point
  vtkread.py tank PVD                       the tank at rest: total pressure
      rho g (1 - y) = 9810 (1 - y) Pa at every point of the last step
  vtkread.py layouts RES2VTK DIR            one element of every layout the solvers
      write, its nodes at their natural coordinates, converted and read back:
      VTK's parametric coordinates of each cell point are the node's
  vtkread.py picture PNG PVD ARRAY[@K]...   a file of each collection (the K-th,
      else the last) drawn side by side with matplotlib: a planar field
      coloured by the point array (a vector by its magnitude, with its
      streamlines), bars deformed by the vector

Prints what it checked; exits 1 on a mismatch, 77 when no reader is installed
(layouts: when VTK is not, as only VTK knows its cells' parametric coordinates).
"""
import base64
import math

import numpy
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NO_READER = 77


def vtk_reader():
    """VTK's reader of .vtu files; None when VTK is absent."""
    try:
        from vtkmodules.vtkIOXML import vtkXMLUnstructuredGridReader
    except ImportError:
        return None
    return vtkXMLUnstructuredGridReader


def meshio_module():
    try:
        import meshio
    except ImportError:
        return None
    return meshio


def choose_reader():
    """("vtk", VTK's reader class) or ("meshio", the module), as VTKREAD_READER
    asks, else the first installed; exits 77 when there is none."""
    wanted = os.environ.get("VTKREAD_READER", "")
    for name, load in (("vtk", vtk_reader), ("meshio", meshio_module)):
        found = load() if wanted in ("", name) else None
        if found is not None:
            return name, found
    print("no reader of VTK files: install python3-vtk9, ParaView's python3-paraview or python3-meshio")
    sys.exit(NO_READER)


READER, READER_MODULE = choose_reader()


class MeshioArray:
    """A point or cell array of meshio as VTK's data arrays answer."""

    def __init__(self, name, values):
        self.name = name
        self.values = values.reshape(len(values), -1)

    def GetName(self):
        return self.name

    def GetNumberOfComponents(self):
        return self.values.shape[1]

    def GetNumberOfTuples(self):
        return self.values.shape[0]

    def GetTuple(self, i):
        return tuple(float(v) for v in self.values[i])

    def GetTuple1(self, i):
        return float(self.values[i][0])

    def GetTuple3(self, i):
        return self.GetTuple(i)[:3]


class MeshioData:
    """Point or cell data of meshio as VTK's vtkDataSetAttributes answer."""

    def __init__(self, arrays):
        self.arrays = [MeshioArray(name, values) for name, values in arrays.items()]

    def GetNumberOfArrays(self):
        return len(self.arrays)

    def GetArrayName(self, i):
        return self.arrays[i].name

    def GetArray(self, key):
        if isinstance(key, int):
            return self.arrays[key]
        return next((a for a in self.arrays if a.name == key), None)


class MeshioIds:
    def __init__(self, ids):
        self.ids = ids

    def GetNumberOfIds(self):
        return len(self.ids)

    def GetId(self, k):
        return self.ids[k]


class MeshioCell:
    def __init__(self, ids):
        self.ids = ids

    def GetPointIds(self):
        return MeshioIds(self.ids)

    def GetNumberOfPoints(self):
        return len(self.ids)

    def GetPointId(self, k):
        return self.ids[k]


class MeshioGrid:
    """A mesh read by meshio as VTK's vtkUnstructuredGrid answers: cells in the
    file's order, each with its points in VTK's order (meshio turns a wedge's
    into gmsh's), a cell array over all cells."""

    def __init__(self, mesh):
        self.points = mesh.points
        to_vtk = getattr(getattr(READER_MODULE, "_vtk_common", None), "meshio_to_vtk_order", lambda _: None)
        self.cells = []
        for block in mesh.cells:
            order = to_vtk(block.type)
            self.cells += [[int(p) for p in (ids if order is None else ids[order])] for ids in block.data]
        self.point_data = MeshioData(mesh.point_data)
        self.cell_data = MeshioData({name: numpy.concatenate([numpy.asarray(b) for b in blocks])
                                     for name, blocks in mesh.cell_data.items()})

    def GetNumberOfPoints(self):
        return len(self.points)

    def GetNumberOfCells(self):
        return len(self.cells)

    def GetPoint(self, i):
        return tuple(float(c) for c in self.points[i]) + (0.0,) * (3 - len(self.points[i]))

    def GetCell(self, c):
        return MeshioCell(self.cells[c])

    def GetPointData(self):
        return self.point_data

    def GetCellData(self):
        return self.cell_data

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("MISMATCH: " + message)


def close(a, b, rel=2e-6, absolute=1e-30):
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    if math.isinf(a) or math.isinf(b):
        return a == b
    return abs(a - b) <= rel * max(abs(a), abs(b)) + absolute


def base64_appended(path, into):
    """Writes the .vtu with its raw appended data as base64, each array's block
    (size header and bytes) encoded alone, as VTK writes base64: meshio's own
    conversion of raw data renumbers the offsets one at a time and then takes
    an array whose new offset equals another's old one for the other."""
    raw = open(path, "rb").read()
    tag = raw.index(b"<AppendedData")
    begin = raw.index(b"_", raw.index(b">", tag)) + 1
    head = raw[:tag].decode("latin-1")
    width = 8 if 'header_type="UInt64"' in head else 4
    order = "big" if 'byte_order="BigEndian"' in head else "little"
    offsets, text = {}, ""
    for offset in sorted({int(o) for o in re.findall(r'offset="(\d+)"', head)}):
        size = int.from_bytes(raw[begin + offset:begin + offset + width], order)
        offsets[offset] = len(text)
        text += base64.b64encode(raw[begin + offset:begin + offset + width + size]).decode()
    head = re.sub(r'offset="(\d+)"', lambda m: f'offset="{offsets[int(m.group(1))]}"', head)
    with open(into, "w", encoding="latin-1") as f:
        f.write(f'{head}<AppendedData encoding="base64">\n_{text}\n</AppendedData>\n</VTKFile>\n')


def read_meshio(path):
    with open(path, "rb") as f:
        raw_appended = b'encoding="raw"' in f.read()
    if not raw_appended:
        return MeshioGrid(READER_MODULE.read(path))
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, os.path.basename(path))
        base64_appended(path, copy)
        return MeshioGrid(READER_MODULE.read(copy))


def read_vtu(path):
    if READER == "meshio":
        try:
            grid = read_meshio(path)
        except Exception as error:
            raise SystemExit(f"meshio could not read {path}: {error}")
    else:
        reader = READER_MODULE()
        reader.SetFileName(path)
        reader.Update()
        grid = reader.GetOutput()
    if grid is None or grid.GetNumberOfPoints() == 0:
        raise SystemExit(f"{READER} could not read {path}")
    return grid


def collection(pvd):
    """(time, vtu path) of every data set of a .pvd."""
    base = os.path.dirname(pvd)
    return [(float(d.get("timestep")), os.path.join(base, d.get("file")))
            for d in ET.parse(pvd).getroot().iter("DataSet")]


def words(line):
    """Words of a line; a text in double quotes is one word."""
    out, i = [], 0
    while i < len(line):
        if line[i] in " \t":
            i += 1
        elif line[i] == '"':
            j = line.index('"', i + 1)
            out.append(line[i + 1:j])
            i = j + 1
        else:
            j = i
            while j < len(line) and line[j] not in " \t":
                j += 1
            out.append(line[i:j])
            i = j
    return out


def read_mesh(path):
    """Node coordinates by number and the elements' node lists, in file order."""
    nodes, elements, nnode, block = {}, [], 0, None
    for line in open(path, encoding="latin-1"):
        w = line.split()
        if not w:
            continue
        key = w[0].lower()
        if key == "mesh":
            nnode = int(w[w.index("Nnode") + 1].strip("=") or w[w.index("Nnode") + 2])
        elif key in ("coordinates", "elements"):
            block = key
        elif key == "end":
            block = None
        elif block == "coordinates":
            xyz = [float(v) for v in w[1:]] + [0.0]
            nodes.setdefault(int(w[0]), tuple(xyz[:3]))
        elif block == "elements":
            material = int(w[1 + nnode]) if len(w) > 1 + nnode else 1
            elements.append((int(w[0]), [int(v) for v in w[1:1 + nnode]], material))
    return nodes, elements


def read_results(path):
    """Results by (name, step): {node or element: [[values of each point]]}; a
    row that starts with a blank is a further Gauss point of the element before."""
    results, current, entity = {}, None, None
    for line in open(path, encoding="latin-1"):
        line = line.rstrip("\r\n")
        if line.startswith("Result "):
            w = words(line)
            current = {}
            results[(w[1], float(w[3]))] = current
        elif line == "End Values":
            current = None
        elif current is not None and line and line[0].isdigit():
            v = line.split()
            entity = int(v[0])
            current[entity] = [[float(x) for x in v[1:]]]
        elif current is not None and line.startswith(" "):
            current[entity].append([float(x) for x in line.split()])
    return results


def as_float32(values, count):
    return [float(numpy.float32(v)) for v in values[:count]]


def point_index(grid):
    """Point index by coordinates, rounded."""
    return {tuple(round(c, 5) for c in grid.GetPoint(i)): i for i in range(grid.GetNumberOfPoints())}


def compare(pvd, res, mesh, chosen):
    nodes, elements = read_mesh(mesh)
    results = read_results(res)
    files = collection(pvd)
    print(f"{pvd}: {len(files)} files; mesh {len(nodes)} nodes, {len(elements)} elements")
    for time, vtu in files:
        grid = read_vtu(vtu)
        if grid.GetNumberOfPoints() != len(nodes):
            fail(f"{vtu}: {grid.GetNumberOfPoints()} points, the mesh has {len(nodes)} nodes")
        if grid.GetNumberOfCells() != len(elements):
            fail(f"{vtu}: {grid.GetNumberOfCells()} cells, the mesh has {len(elements)} elements")
        for c, (_, element, _) in enumerate(elements):
            ids = grid.GetCell(c).GetPointIds()
            got = [grid.GetPoint(ids.GetId(k)) for k in range(ids.GetNumberOfIds())]
            want = [nodes[n] for n in element]
            if len(got) != len(want) or any(not all(close(a, b, 1e-6, 1e-9) for a, b in zip(g, w))
                                            for g, w in zip(got, want)):
                fail(f"{vtu}: cell {c} points {got}, element nodes {want}")
        where = point_index(grid)
        checked = 0
        for data, on_points in ((grid.GetPointData(), True), (grid.GetCellData(), False)):
            for a in range(data.GetNumberOfArrays()):
                array = data.GetArray(a)
                name, count = array.GetName(), array.GetNumberOfComponents()
                if name == "Material" and not on_points:
                    got = [array.GetTuple1(c) for c in range(len(elements))]
                    if got != [float(m) for _, _, m in elements]:
                        fail(f"{vtu}: materials {got[:10]}..., the mesh file gives {[m for *_, m in elements][:10]}...")
                    checked += len(got)
                    continue
                values = results.get((name, time))
                if values is None:  # a mode: "<name>_<k> (<units>)" at step 0
                    head, _, units = name.partition(" (")
                    values = results.get((f"{head}_{int(time)}" + (f" ({units}" if units else ""), 0.0))
                if values is None:
                    fail(f"{vtu}: array {name} at {time} is in no result")
                    continue
                # Values as float32 (1e100 is infinite), NaN where the result has none;
                # a cell holds the mean of its element's Gauss points.
                if on_points:
                    pairs = [(where[tuple(round(c, 5) for c in nodes[n])], n) for n in chosen]
                else:
                    pairs = list(enumerate(number for number, _, _ in elements))
                for index, entity in pairs:
                    rows = values.get(entity)
                    want = [math.nan] * count if rows is None else \
                        [sum(as_float32(r, count)[k] for r in rows) / len(rows) for k in range(count)]
                    got = array.GetTuple(index)
                    if not all(close(g, w, 1e-5, 1e-20) for g, w in zip(got, want)):
                        fail(f"{vtu}: {name} at {'node' if on_points else 'element'} {entity} is {got}, "
                             f"the result file gives {want}")
                    checked += 1
        print(f"  t = {time:g}: {grid.GetNumberOfPoints()} points, {grid.GetNumberOfCells()} cells, "
              f"{grid.GetPointData().GetNumberOfArrays()} point and {grid.GetCellData().GetNumberOfArrays()} "
              f"cell arrays, {checked} values checked")


def same(first, second):
    a, b = collection(first), collection(second)
    if [t for t, _ in a] != [t for t, _ in b]:
        fail(f"times {[t for t, _ in a]} and {[t for t, _ in b]}")
    arrays = 0
    for (_, x), (_, y) in zip(a, b):
        gx, gy = read_vtu(x), read_vtu(y)
        if (gx.GetNumberOfPoints(), gx.GetNumberOfCells()) != (gy.GetNumberOfPoints(), gy.GetNumberOfCells()):
            fail(f"{x} and {y} differ in points or cells")
            continue
        for dx, dy in ((gx.GetPointData(), gy.GetPointData()), (gx.GetCellData(), gy.GetCellData())):
            names = sorted(dx.GetArrayName(i) for i in range(dx.GetNumberOfArrays()))
            if names != sorted(dy.GetArrayName(i) for i in range(dy.GetNumberOfArrays())):
                fail(f"{x} and {y} hold other arrays")
                continue
            for name in names:
                u, v = dx.GetArray(name), dy.GetArray(name)
                for i in range(u.GetNumberOfTuples()):
                    if not all(close(p, q, 1e-5, 1e-12) for p, q in zip(u.GetTuple(i), v.GetTuple(i))):
                        fail(f"{x}: {name}[{i}] {u.GetTuple(i)}, {y}: {v.GetTuple(i)}")
                        break
                arrays += 1
    print(f"{first} and {second}: {len(a)} files, {arrays} arrays alike")


def demo(vtu):
    grid = read_vtu(vtu)
    data = grid.GetPointData()
    if (grid.GetNumberOfPoints(), grid.GetNumberOfCells()) != (4, 2):
        fail(f"{vtu}: {grid.GetNumberOfPoints()} points and {grid.GetNumberOfCells()} cells, not 4 and 2")
    for i in range(grid.GetNumberOfPoints()):
        x, y, _ = grid.GetPoint(i)
        t = data.GetArray("Temperature").GetTuple1(i)
        v = data.GetArray("Velocity").GetTuple3(i)
        if not close(t, 20 + 5 * x) or not all(close(a, b) for a, b in zip(v, (1 + y, 0.5 * x, 0))):
            fail(f"{vtu}: point ({x}, {y}): temperature {t}, velocity {v}")
    print(f"{vtu}: 4 points, 2 cells, Temperature and Velocity as written")


def tank(pvd):
    time, vtu = collection(pvd)[-1]
    grid = read_vtu(vtu)
    total = grid.GetPointData().GetArray("TotalPressure (Pa)")
    worst = 0.0
    for i in range(grid.GetNumberOfPoints()):
        y = grid.GetPoint(i)[1]
        worst = max(worst, abs(total.GetTuple1(i) - 9810 * (1 - y)))
    if worst > 1e-2:
        fail(f"{vtu}: total pressure off rho g (1 - y) by {worst} Pa")
    print(f"{vtu} (t = {time:g}): {grid.GetNumberOfPoints()} points, total pressure within {worst:.2g} Pa "
          "of rho g (1 - y)")


# The solvers' node layouts at their natural coordinates (triangles and
# tetrahedra in area and volume coordinates from 0, the rest from -1 to 1);
# the bubble nodes of the 5- and 11-node tetrahedra and the 9-node
# hexahedron at their centres.
HEX = [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1), (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1),
       (0, -1, -1), (1, 0, -1), (0, 1, -1), (-1, 0, -1), (-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0),
       (0, -1, 1), (1, 0, 1), (0, 1, 1), (-1, 0, 1), (0, 0, -1), (0, -1, 0), (1, 0, 0), (0, 1, 0),
       (-1, 0, 0), (0, 0, 1), (0, 0, 0)]
QUAD = [(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0), (0, -1, 0), (1, 0, 0), (0, 1, 0), (-1, 0, 0), (0, 0, 0)]
TRI = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0.5, 0, 0), (0.5, 0.5, 0), (0, 0.5, 0)]
TET = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (0.5, 0, 0), (0.5, 0.5, 0), (0, 0.5, 0), (0, 0, 0.5),
       (0.5, 0, 0.5), (0, 0.5, 0.5)]
LINE = [(-1, 0, 0), (1, 0, 0), (0, 0, 0)]
PRISM = [(0, 0, 1), (1, 0, 1), (0, 1, 1), (0, 0, -1), (1, 0, -1), (0, 1, -1)]
LAYOUTS = [("Linear", LINE[:2]), ("Linear", LINE), ("Triangle", TRI[:3]), ("Triangle", TRI),
           ("Quadrilateral", QUAD[:4]), ("Quadrilateral", QUAD[:8]), ("Quadrilateral", QUAD),
           ("Tetrahedra", TET[:4]), ("Tetrahedra", TET[:4] + [(0.25, 0.25, 0.25)]), ("Tetrahedra", TET),
           ("Tetrahedra", TET + [(0.25, 0.25, 0.25)]), ("Hexahedra", HEX[:8]), ("Hexahedra", HEX[:8] + [(0, 0, 0)]),
           ("Hexahedra", HEX[:20]), ("Hexahedra", HEX), ("Prisma", PRISM)]


def parametric(kind, point):
    """VTK's parametric coordinates (0 to 1) of a natural position."""
    if kind in ("Triangle", "Tetrahedra"):
        return point
    if kind == "Prisma":
        return (point[0], point[1], (point[2] + 1) / 2)
    return tuple((c + 1) / 2 if i < {"Linear": 1, "Quadrilateral": 2}.get(kind, 3) else 0
                 for i, c in enumerate(point))


def layouts(res2vtk, directory):
    if READER != "vtk":
        print("layouts: VTK's parametric coordinates need VTK (python3-vtk9 or python3-paraview)")
        sys.exit(NO_READER)
    for index, (kind, positions) in enumerate(LAYOUTS):
        name = f"{kind}{len(positions)}"
        mesh = os.path.join(directory, name + ".msh")
        with open(mesh, "w") as f:
            f.write(f"MESH    dimension = 3 ElemType {kind}  Nnode = {len(positions)}\nCoordinates\n")
            for n, p in enumerate(positions, 1):
                f.write(f"{n} {p[0]} {p[1]} {p[2]}\n")
            f.write("end coordinates\n\nElements\n1 " + " ".join(str(n) for n in range(1, len(positions) + 1)) +
                    "\nend elements\n")
        subprocess.run([res2vtk, mesh, mesh, directory], check=True, stdout=subprocess.DEVNULL)
        grid = read_vtu(os.path.join(directory, name + ".vtu"))
        cell = grid.GetCell(0)
        pcoords = cell.GetParametricCoords()
        ids = cell.GetPointIds()
        for k in range(cell.GetNumberOfPoints()):
            got = parametric(kind, grid.GetPoint(ids.GetId(k)))
            want = tuple(pcoords[3 * k + i] for i in range(3))
            if not all(close(a, b, 1e-9, 1e-9) for a, b in zip(got, want)):
                fail(f"{name}: VTK point {k} lies at {got}, its parametric position is {want}")
        print(f"{name}: {cell.GetClassName()} of {cell.GetNumberOfPoints()} points in VTK's order")


def picture(png, views):
    """Draws each (collection, "array[@file index]") side by side with
    matplotlib: a planar mesh coloured by the array (a vector by its magnitude,
    with its streamlines), a mesh of bars deformed by the vector."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.tri as mtri
    figure, axes = plt.subplots(1, len(views), figsize=(6.5 * len(views), 5.5), squeeze=False)
    for ax, (pvd, view) in zip(axes[0], views):
        name, _, index = view.partition("@")
        time, vtu = collection(pvd)[int(index) if index else -1]
        grid = read_vtu(vtu)
        array = grid.GetPointData().GetArray(name)
        if array is None:
            raise SystemExit(f"{vtu} has no point array {name}")
        n = grid.GetNumberOfPoints()
        xyz = numpy.array([grid.GetPoint(i) for i in range(n)])
        values = numpy.array([array.GetTuple(i) for i in range(n)])
        cells = [[grid.GetCell(c).GetPointId(k) for k in range(grid.GetCell(c).GetNumberOfPoints())]
                 for c in range(grid.GetNumberOfCells())]
        units = name[name.find("(") + 1:name.rfind(")")] if "(" in name else ""
        title = f"{os.path.basename(vtu)}, time {time:g}"
        if all(len(c) == 2 for c in cells):
            # Bars: the axis of largest extent across, the largest component of the vector up.
            axis = int(numpy.argmax(xyz.max(0) - xyz.min(0)))
            up = int(numpy.argmax(numpy.abs(values[:, :3]).max(0)))
            scale = 0.25 * (xyz[:, axis].max() - xyz[:, axis].min()) / max(numpy.abs(values[:, :3]).max(), 1e-30)
            for a, b in cells:
                ax.plot(xyz[[a, b], axis], xyz[[a, b], up], color="0.7", lw=2)
                ax.plot(xyz[[a, b], axis] + scale * values[[a, b], axis],
                        xyz[[a, b], up] + scale * values[[a, b], up], "o-", color="C3", lw=2.5, ms=4)
            ax.set_xlabel(f"{'xyz'[axis]} (m)")
            ax.set_ylabel(f"{'xyz'[up]} (m), {name} drawn x {scale:.3g}")
            ax.set_title(f"{name.split(' (')[0]}: {title}")
            ax.plot([], [], color="0.7", label="undeformed")
            ax.plot([], [], color="C3", label="mode shape")
            ax.legend()
        else:
            triangles = []
            for c in cells:
                triangles += [[c[0], c[k], c[k + 1]] for k in range(1, min(len(c), 4) - 1)]
            mesh = mtri.Triangulation(xyz[:, 0], xyz[:, 1], triangles)
            vector = values.shape[1] >= 3
            field = numpy.linalg.norm(values[:, :3], axis=1) if vector else values[:, 0]
            shade = ax.tricontourf(mesh, field, levels=20, cmap="viridis")
            figure.colorbar(shade, ax=ax, label=("speed" if vector else name.split(" (")[0]) + f" ({units})")
            if vector:
                gx, gy = numpy.meshgrid(numpy.linspace(xyz[:, 0].min(), xyz[:, 0].max(), 60),
                                        numpy.linspace(xyz[:, 1].min(), xyz[:, 1].max(), 60))
                u = mtri.LinearTriInterpolator(mesh, values[:, 0])(gx, gy)
                v = mtri.LinearTriInterpolator(mesh, values[:, 1])(gx, gy)
                ax.streamplot(gx, gy, u.filled(0), v.filled(0), color="w", density=1.4, linewidth=0.7)
            ax.set_aspect("equal")
            ax.set_xlabel("x (m)")
            ax.set_ylabel("y (m)")
            ax.set_title(f"{name.split(' (')[0]}: {title}")
        print(f"{png}: {name} of {vtu}")
    figure.tight_layout()
    figure.savefig(png, dpi=100)


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "reader" and len(argv) == 2:
        print(READER)
    elif command == "compare" and len(argv) >= 6:
        compare(argv[2], argv[3], argv[4], [int(n) for n in argv[5:]])
    elif command == "same" and len(argv) == 4:
        same(argv[2], argv[3])
    elif command == "demo" and len(argv) == 3:
        demo(argv[2])
    elif command == "tank" and len(argv) == 3:
        tank(argv[2])
    elif command == "layouts" and len(argv) == 4:
        layouts(argv[2], argv[3])
    elif command == "picture" and len(argv) >= 5 and len(argv) % 2 == 1:
        picture(argv[2], list(zip(argv[3::2], argv[4::2])))
    else:
        print(__doc__)
        return 2
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
