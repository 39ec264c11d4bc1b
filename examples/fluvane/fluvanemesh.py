"""Pieces shared by the example generators: a structured grid of triangles, a
cube of tetrahedra, element sets and the frame of a data file.

A grid of nx x ny squares numbers its nodes row by row from 1, node (i, j)
being 1 + i + (nx + 1) j; each square is cut into two triangles along its
diagonal from (i, j) to (i + 1, j + 1).
"""
import os
import subprocess
import tempfile


class Grid:
    def __init__(self, nx, ny):
        self.nx, self.ny = nx, ny

    def node(self, i, j):
        return 1 + i + (self.nx + 1) * j

    def nodes(self, coordinate, coordinate_y=None):
        """The "Nodes" block; coordinate(k) writes the k-th grid line's position
        (coordinate_y, when given, those of the lines along y)."""
        y = coordinate_y or coordinate
        return ["Nodes CoordinateUnits [m];"] + [
            f"{self.node(i, j)} {coordinate(i)} {y(j)} 0"
            for j in range(self.ny + 1) for i in range(self.nx + 1)]

    def triangles(self, i_from=0, i_to=None, first=1):
        """Element lines of the squares with i_from <= i < i_to, numbered from first,
        and the next free element number."""
        lines, e = [], first
        for j in range(self.ny):
            for i in range(i_from, self.nx if i_to is None else i_to):
                a, b = self.node(i, j), self.node(i + 1, j)
                c, d = self.node(i + 1, j + 1), self.node(i, j + 1)
                lines += [f"{e} {a} {b} {c}", f"{e + 1} {a} {c} {d}"]
                e += 2
        return lines, e


class Cube:
    """n x n x n cells of the unit cube, nodes numbered from 1 with i fastest;
    each cell cut into six tetrahedra around its diagonal from corner 0 to 6."""

    PATHS = [(1, 2), (5, 1), (2, 3), (3, 7), (4, 5), (7, 4)]

    def __init__(self, n):
        self.n = n

    def node(self, i, j, k):
        return 1 + i + (self.n + 1) * (j + (self.n + 1) * k)

    def nodes(self, coordinate):
        """The "Nodes" block; coordinate(k) writes the k-th grid plane's position."""
        planes = range(self.n + 1)
        return ["Nodes CoordinateUnits [m];"] + [
            f"{self.node(i, j, k)} {coordinate(i)} {coordinate(j)} {coordinate(k)}"
            for k in planes for j in planes for i in planes]

    def tetrahedra(self, skip=lambda i, j, k: False):
        """Node quadruples of the cells that skip leaves in."""
        out = []
        for k in range(self.n):
            for j in range(self.n):
                for i in range(self.n):
                    if skip(i, j, k):
                        continue
                    c = [self.node(i + di, j + dj, k + dk) for dk in (0, 1)
                         for dj, di in ((0, 0), (0, 1), (1, 1), (1, 0))]
                    out += [(c[0], c[a], c[b], c[6]) for a, b in self.PATHS]
        return out


def numbered(elements, first=1):
    """Element lines from node tuples, numbered from first."""
    return [f"{e} {' '.join(map(str, nodes))}" for e, nodes in enumerate(elements, first)]


def element_set(line, properties, elements):
    """A set: its line after "Set ", its property functions and element lines."""
    return [f"Set {line};", "PhysicalPropertiesFunctions;", *properties, "EndPhysicalPropertiesFunctions;",
            "Elements", *elements, "End Elements"]


def fluid_set(number, name, properties, elements, kind="Triangle NNode 3"):
    return element_set(f"{number} Type Fluid Name {name} ElmType {kind}", properties, elements)


# The units of the boundary values (the program warns when they are not given).
BOUNDARY_UNITS = "BoundaryUnits Length [m] Time [s] Mass [Kg];"


def data_file(general, physical, nodes, fluid, initial, sets, boundary, dimension=2, tolerance="", solid=()):
    """The whole data file: the GeneralData, PhysicalData and FluidDefinition
    options, the initial data functions, the element sets, the boundary lines,
    the lines of a solid block when given, and the ToleranceData options."""
    return "\n".join([f"FLUVANE_{dimension}D;",
                      "OutputUnits Length [m] Time [s] Mass [Kg];",
                      "InternalUnits Length [m] Time [s] Mass [Kg];",
                      "ProblemDefinition;",
                      f"GeneralData {general};",
                      f"PhysicalData {physical};",
                      *nodes,
                      f"FluidDefinition {fluid};",
                      "InitialDataFunctions;", *initial, "EndInitialDataFunctions;",
                      "ElmSets;", *sets, "EndElmSets;",
                      "Boundary;", BOUNDARY_UNITS, *boundary, "EndBoundary;",
                      *solid,
                      "TotalDefinition;", f"ToleranceData{tolerance and ' ' + tolerance};", "ElmSets;", "EndElmSets;"])


# gmsh's text of the plane surface 1 between the rectangle of corner points
# 1 to 4 (lines 1 to 4, counter-clockwise) and a circle of radius r centred
# at (cx, cy) (point 5, circles 5 to 8), the size h at the circle's points;
# a template for str.format.
CYLINDER_IN_RECTANGLE = """Point(5) = {{{cx}, {cy}, 0}};
Point(6) = {{{cx} + {r}, {cy}, 0, h}}; Point(7) = {{{cx}, {cy} + {r}, 0, h}};
Point(8) = {{{cx} - {r}, {cy}, 0, h}}; Point(9) = {{{cx}, {cy} - {r}, 0, h}};
Line(1) = {{1, 2}}; Line(2) = {{2, 3}}; Line(3) = {{3, 4}}; Line(4) = {{4, 1}};
Circle(5) = {{6, 5, 7}}; Circle(6) = {{7, 5, 8}}; Circle(7) = {{8, 5, 9}}; Circle(8) = {{9, 5, 6}};
Curve Loop(1) = {{1, 2, 3, 4}}; Curve Loop(2) = {{5, 6, 7, 8}};
Plane Surface(1) = {{1, 2}};
"""


def gmsh_mesh(geometry, name):
    """Nodes, triangles and named lines of the 2D gmsh mesh of a geometry
    text (gmsh on the PATH), the nodes that the triangles use numbered from 1."""
    with tempfile.TemporaryDirectory() as work:
        geo, msh = os.path.join(work, name + ".geo"), os.path.join(work, name + ".msh")
        with open(geo, "w") as f:
            f.write(geometry)
        subprocess.run(["gmsh", "-2", "-format", "msh2", "-v", "0", geo, "-o", msh], check=True)
        points, triangles, lines = read_gmsh(msh)
    used = sorted({n for t in triangles for n in t})
    number = {old: k for k, old in enumerate(used, 1)}
    return ([points[old] for old in used], [tuple(number[n] for n in t) for t in triangles],
            {name: [tuple(number[n] for n in s) for s in segments] for name, segments in lines.items()})


def read_gmsh(path):
    """Nodes, triangles and named lines of a 2D gmsh mesh in ASCII format 2.

    Returns (points, triangles, lines): points maps gmsh's node number to (x, y),
    triangles is the list of node triples turned counter-clockwise, lines maps
    each physical name to its segments (node pairs), each turned so that its
    neighbouring triangle lies on its left.
    """
    with open(path) as f:
        words = f.read().split("\n")
    section = {}
    k = 0
    while k < len(words):
        if words[k].startswith("$") and not words[k].startswith("$End"):
            name = words[k][1:]
            end = words.index("$End" + name, k)
            section[name] = words[k + 1:end]
            k = end
        k += 1
    names = {}
    for line in section.get("PhysicalNames", [])[1:]:
        dim, tag, name = line.split(maxsplit=2)
        names[int(tag)] = name.strip('"')
    points = {}
    for line in section["Nodes"][1:]:
        n, x, y, _ = line.split()
        points[int(n)] = (float(x), float(y))
    triangles, lines = [], {}
    for line in section["Elements"][1:]:
        v = list(map(int, line.split()))
        kind, tags = v[1], v[2]
        nodes, physical = v[3 + tags:], v[3]
        if kind == 2:
            triangles.append(_counter_clockwise(points, nodes))
        elif kind == 1:
            lines.setdefault(names.get(physical, str(physical)), []).append(tuple(nodes))
    return points, triangles, {name: _fluid_on_left(points, triangles, s) for name, s in lines.items()}


def _left_turn(points, a, b, c):
    (xa, ya), (xb, yb), (xc, yc) = points[a], points[b], points[c]
    return (xb - xa) * (yc - ya) - (yb - ya) * (xc - xa) > 0


def _counter_clockwise(points, nodes):
    a, b, c = nodes
    return (a, b, c) if _left_turn(points, a, b, c) else (a, c, b)


def _fluid_on_left(points, triangles, segments):
    third = {}
    for t in triangles:
        for i in range(3):
            a, b, c = t[i], t[(i + 1) % 3], t[(i + 2) % 3]
            third[frozenset((a, b))] = c
    return [(a, b) if _left_turn(points, a, b, third[frozenset((a, b))]) else (b, a) for a, b in segments]
