"""Pieces shared by the example generators: a structured grid of triangles, a
cube of tetrahedra, element sets and the frame of a data file.

A grid of nx x ny squares numbers its nodes row by row from 1, node (i, j)
being 1 + i + (nx + 1) j; each square is cut into two triangles along its
diagonal from (i, j) to (i + 1, j + 1).
"""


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


def data_file(general, physical, nodes, fluid, initial, sets, boundary, dimension=2, solid=()):
    """The whole data file: the GeneralData, PhysicalData and FluidDefinition
    options, the initial data functions, the element sets and the boundary lines,
    then the lines of a solid block when given."""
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
                      "Boundary;", *boundary, "EndBoundary;",
                      *solid,
                      "TotalDefinition;", "ToleranceData;", "ElmSets;", "EndElmSets;"])
