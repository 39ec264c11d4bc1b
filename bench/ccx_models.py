#!/usr/bin/env python3
"""Writes one benchmark model as a strakon input (<name>.dat) and as a
CalculiX input deck (ccx_<name>.inp) in a directory; prints the node number
whose displacement the two are compared at and the component compared
(1 = x, 3 = z).

Usage: ccx_models.py KIND SIZE DIRECTORY NAME [SOLVER]

SOLVER, when given, is strakon's solver keyword (SkyLine, SparseKelt,
Sparse, Automatic); else strakon chooses.

  roof   SIZE  cylindrical shell roof (R = 25 m, 80 degrees, 50 m long,
               t = 0.1 m) of 2 SIZE x 2 SIZE four-noded shells, held at its
               curved ends (one end in all translations, the other across),
               under a unit downward pressure (strakon: global, ccx: normal
               to the shell): (2 SIZE + 1)^2 nodes.
  modal  SIZE  the same roof of three-noded shells (each cell cut in two:
               only those carry a distributed mass in strakon), its 10
               lowest natural modes with the consistent mass.
  plate  SIZE  simply supported square plate (a = 1, t = 0.1, E = 1e6,
               nu = 0.3) of SIZE x SIZE four-noded shells under a unit
               pressure, as plates (three equations a node).
  frame  SIZE  building frame of SIZE x SIZE bays of 4 m and SIZE storeys of
               3 m, steel members of a 0.2 m square section (ccx: B31
               beams) cut into four elements each, its columns fixed at the
               ground, a unit horizontal force at every top joint.
  tower  SIZE  slender frame of 2 x 2 bays and 8 SIZE storeys, as frame.
  tetplate SIZE  thick plate (a = 1, t = 2 / SIZE) of SIZE x SIZE x 2 cubes,
               each cut into six ten-noded tetrahedra, fixed along x = 0,
               a unit downward force at the middle of the far edge.
  tetblock SIZE  a unit cube of SIZE^3 cubes of ten-noded tetrahedra,
               fixed at x = 0, a unit force along z at the middle of the far
               face's top edge.

Its writers serve the other ccx_* scripts too: shell meshes on a grid of
cells for strakon's Q4, Q8, Q9, T3, T6 and CalculiX's S4, S8R, S6, and the blocks
of both programs' inputs.
"""
import math
import sys

E, NU, T, DENSITY = 2.0e10, 0.2, 0.1, 2500.0
STATIC = "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\n"

# Shell kinds: strakon's and CalculiX's element of each shape.
QUADRATIC = ("Q8", "Q9", "T6", "S8R", "S6")
CCX_SHELLS = ("S4", "S8R", "S6")
NNODE = {"Q4": 4, "Q8": 8, "Q9": 9, "T3": 3, "T6": 6}


def shell_grid(kind, rows, cols, point, closed=False):
    """Nodes and elements of a shell kind on rows x cols cells (T3, T6 and S6 two
    triangles a cell); point(a, b) is the position at cell coordinates a, b,
    which run in halves for the quadratic kinds (Q8 and S8R without the cell
    middles); a closed grid's last line of a is its first. Returns the grid
    positions per cell, the node number of each grid position (i, j), the
    numbered nodes (k, x, y, z) and elements (e, nodes...)."""
    s = 2 if kind in QUADRATIC else 1
    number, pts = {}, []
    for i in range(s * rows + 1):
        for j in range(s * cols + 1):
            if kind in ("Q8", "S8R") and i % 2 == 1 and j % 2 == 1:
                continue
            if closed and i == s * rows:
                number[(i, j)] = number[(0, j)]
                continue
            pts.append((len(pts) + 1,) + tuple(point(i / s, j / s)))
            number[(i, j)] = len(pts)
    els = []
    for I in range(rows):
        for J in range(cols):
            i, j = I * s, J * s
            c = lambda di, dj: number[(i + di, j + dj)]
            if kind in ("Q4", "S4"):
                cell = [[c(0, 0), c(1, 0), c(1, 1), c(0, 1)]]
            elif kind == "T3":
                cell = [[c(0, 0), c(1, 0), c(1, 1)], [c(0, 0), c(1, 1), c(0, 1)]]
            elif kind in ("T6", "S6"):
                cell = [[c(0, 0), c(2, 0), c(2, 2), c(1, 0), c(2, 1), c(1, 1)],
                        [c(0, 0), c(2, 2), c(0, 2), c(1, 1), c(1, 2), c(0, 1)]]
            else:
                cell = [[c(0, 0), c(2, 0), c(2, 2), c(0, 2), c(1, 0), c(2, 1), c(1, 2), c(0, 1)] +
                        ([c(1, 1)] if kind == "Q9" else [])]
            for nodes in cell:
                els.append(tuple([len(els) + 1] + nodes))
    return s, number, pts, els


def shell_shape(kind):
    """strakon's element type line of a shell kind."""
    return "%s Nnode = %d" % ("Triangle" if kind in ("T3", "T6") else "Quadrilateral", NNODE[kind])


def held_flags(degrees):
    """The flags "ux uy uz rx ry rz" of a set of held degrees (1-based)."""
    return "".join("1" if d in degrees else "0" for d in range(1, 7))


def write_strakon_held(f, held):
    """strakon's constraints, held flags by node, every imposed value 0."""
    f.write("constraints\n" + "".join("%d %s%s\n" % (n, flags, " 0" * len(flags))
                                      for n, flags in sorted(held.items())) + "end\n")


def write_ccx_nodes(f, pts):
    f.write("*NODE\n" + "".join("%d,%.12g,%.12g,%.12g\n" % p for p in pts))


def write_ccx_elements(f, shape, els, elset="EALL"):
    """Rows (e, nodes...); ccx reads at most 16 entries a line, and a longer
    row goes on over the next line."""
    f.write("*ELEMENT,TYPE=%s,ELSET=%s\n" % (shape, elset))
    f.write("".join(",\n".join(",".join(map(str, e[k:k + 16])) for k in range(0, len(e), 16)) + "\n" for e in els))


def write_ccx_shell_section(f, e, nu, t, density=None):
    """Material M, with its density when given, as every element's shell of
    thickness t."""
    f.write("*MATERIAL,NAME=M\n*ELASTIC\n%.12g,%.12g\n" % (e, nu))
    if density is not None:
        f.write("*DENSITY\n%.12g\n" % density)
    f.write("*SHELL SECTION,ELSET=EALL,MATERIAL=M\n%.12g\n" % t)


def write_ccx_shell_held(f, held):
    """The *BOUNDARY block of held flags by shell node. ccx expands a shell
    into a solid layer and holds a translation on all of a node's expanded
    nodes, which keeps the fibre in a symmetry plane; holding its rotation
    about z as well over-constrains the expansion, so that degree is left to
    the translations, except at a clamp (all six held): there a free rotation
    about z lets an edge along z warp, and a clamped strip whose width runs
    along z twists as if its end were free to warp."""
    f.write("*BOUNDARY\n" + "".join("%d,%d,%d\n" % (n, d, d) for n, flags in sorted(held.items())
                                    for d, c in enumerate(flags if flags == "111111" else flags[:5], 1)
                                    if c == "1"))


def roof(m):
    """Nodes and quadrilaterals of the roof, m x m cells."""
    radius, half, length = 25.0, math.radians(40.0), 50.0
    node = lambda i, j: j * (m + 1) + i + 1
    pts = []
    for j in range(m + 1):
        phi = -half + 2.0 * half * j / m
        for i in range(m + 1):
            pts.append((node(i, j), length * i / m, radius * math.sin(phi), radius * math.cos(phi)))
    els = [(j * m + i + 1, node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1))
           for j in range(m) for i in range(m)]
    held = {node(0, j): "111000" for j in range(m + 1)}
    held.update({node(m, j): "011000" for j in range(m + 1)})
    return pts, els, held, node(m // 2, m // 2)


def plate(m):
    h = 1.0 / m
    node = lambda i, j: j * (m + 1) + i + 1
    pts = [(node(i, j), i * h, j * h, 0.0) for j in range(m + 1) for i in range(m + 1)]
    els = [(j * m + i + 1, node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1))
           for j in range(m) for i in range(m)]
    held = {}
    for j in range(m + 1):
        for i in range(m + 1):
            x, y = i in (0, m), j in (0, m)
            if x or y:
                held[node(i, j)] = "001" + ("1" if x else "0") + ("1" if y else "0") + "0"
    return pts, els, held, node(m // 2, m // 2)


def frame(bays_x, bays_y, storeys, parts=4):
    """Joints on a grid of 4 x 4 x 3 m, every member cut into parts
    elements; the columns fixed at the ground. Returns the nodes, the
    two-node elements, the held nodes, the loaded top joints and the node
    compared (the top corner farthest from the origin)."""
    pts, els, index = [], [], {}

    def node(p):
        if p not in index:
            index[p] = len(pts) + 1
            pts.append((index[p], 4.0 * p[0] / parts, 4.0 * p[1] / parts, 3.0 * p[2] / parts))
        return index[p]

    grid = [(i, j, k) for k in range(storeys + 1) for j in range(bays_y + 1) for i in range(bays_x + 1)]
    for i, j, k in grid:
        for d, top in ((0, bays_x), (1, bays_y), (2, storeys)):
            if (i, j, k)[d] == top or (d < 2 and k == 0):
                continue
            start = (parts * i, parts * j, parts * k)
            for s in range(parts):
                a = tuple(start[c] + (s if c == d else 0) for c in range(3))
                b = tuple(start[c] + (s + 1 if c == d else 0) for c in range(3))
                els.append((len(els) + 1, node(a), node(b)))
    held = {index[(parts * i, parts * j, 0)]: "111111" for j in range(bays_y + 1) for i in range(bays_x + 1)}
    loaded = [index[(parts * i, parts * j, parts * storeys)] for j in range(bays_y + 1) for i in range(bays_x + 1)]
    return pts, els, held, loaded, index[(parts * bays_x, parts * bays_y, parts * storeys)]


def cube_tetrahedra():
    """The six ten-noded tetrahedra of the cube [0, 2]^3 along the paths from
    its corner 000 to 111, nodes on the half grid: corners in the order of a
    positive volume, mid-sides on edges 1-2, 2-3, 3-1, 1-4, 2-4, 3-4 (the
    order of both codes)."""
    shapes = []
    for axes in [(0, 1, 2), (0, 2, 1), (1, 0, 2), (1, 2, 0), (2, 0, 1), (2, 1, 0)]:
        p, t = [0, 0, 0], [(0, 0, 0)]
        for axis in axes:
            p[axis] = 2
            t.append(tuple(p))
        d = [[t[r][c] - t[0][c] for c in range(3)] for r in (1, 2, 3)]
        det = (d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) - d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0])
               + d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]))
        if det < 0:
            t[1], t[2] = t[2], t[1]
        m = lambda u, v: tuple((t[u][c] + t[v][c]) // 2 for c in range(3))
        shapes.append(t + [m(0, 1), m(1, 2), m(2, 0), m(0, 3), m(1, 3), m(2, 3)])
    return shapes


def tetrahedra(nx, ny, nz, h):
    """Cubes of side h, each cut into six ten-noded tetrahedra."""
    number = lambda i, j, k: (k * (2 * ny + 1) + j) * (2 * nx + 1) + i + 1
    pts = [(number(i, j, k), i * h / 2, j * h / 2, k * h / 2)
           for k in range(2 * nz + 1) for j in range(2 * ny + 1) for i in range(2 * nx + 1)]
    shapes = cube_tetrahedra()
    els = []
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                for shape in shapes:
                    nodes = [number(2 * i + a, 2 * j + b, 2 * k + c) for a, b, c in shape]
                    els.append(tuple([len(els) + 1] + nodes))
    held = {number(0, j, k): "111" for k in range(2 * nz + 1) for j in range(2 * ny + 1)}
    return pts, els, held, number(2 * nx, ny, 2 * nz)


def triangles(els):
    """Each quadrilateral cut along its first diagonal."""
    return [t for e in els for t in ((2 * e[0] - 1, e[1], e[2], e[3]), (2 * e[0], e[1], e[3], e[4]))]


def write_strakon_mesh(f, head, solver, shape, pts, els):
    """The analysis lines, the solver when given and one mesh of material 1."""
    f.write(head)
    if solver:
        f.write("Solver %s\n" % solver)
    f.write("mesh\nMESH dimension = 3 ElemType %s\nCoordinates\n" % shape)
    f.write("".join("%d %.12g %.12g %.12g\n" % p for p in pts) + "end coordinates\nElements\n")
    f.write("".join(" ".join(map(str, e)) + " 1\n" for e in els) + "end elements\n")


def write_strakon(f, kind, pts, els, held, centre, solver):
    if kind == "plate":
        head = "problem type: Plates\nanalysis_type Static\nWriteAsciiResults\n"
    elif kind == "roof":
        head = STATIC
    else:
        head = ("problem type: 3d\nanalysis_type Dynamic\ndynamics_analysis_type Modal_Analysis\n"
                "number_of_modes 10\ndeltat 0.001\ntotal_time 0.01\nmatrix_storage Consistent\n"
                "damping_type Modal_Damping\ndamping_ratio 0.02\nresult_compression 1_step/5_DeltaT\n"
                "intial_conditions None\nWriteAsciiResults\n")
    shape = "Triangle Nnode = 3" if kind == "modal" else "Quadrilateral Nnode = 4"
    write_strakon_mesh(f, head, solver, shape, pts, els)
    if kind == "plate":
        f.write("materials\n1 E=1e6 nu=0.3 t=0.1\nend\n")
    else:
        f.write("materials\n1 E=%g nu=%g t=%g Weight=%g\nend\n" % (E, NU, T, DENSITY * 9.81))
    write_strakon_held(f, held)
    if kind != "modal":
        f.write("static_load\nglobal_pressure_loads\n" + "".join("%d 0 0 -1\n" % e[0] for e in els) + "end\nend\n")


def write_ccx(f, kind, pts, els, held, centre):
    write_ccx_nodes(f, pts)
    write_ccx_elements(f, "S3" if kind == "modal" else "S4", els)
    if kind == "plate":
        write_ccx_shell_section(f, 1e6, 0.3, 0.1)
    else:
        write_ccx_shell_section(f, E, NU, T, DENSITY)
    write_ccx_shell_held(f, held)
    f.write("*NSET,NSET=CENTRE\n%d\n*STEP\n" % centre)
    if kind == "modal":
        f.write("*FREQUENCY\n10\n*END STEP\n")
        return
    f.write("*STATIC\n*DLOAD\nEALL,P,1.0\n*NODE PRINT,NSET=CENTRE\nU\n*END STEP\n")


# Square steel section of the frames: side, area, second moments, torsion
# constant (0.1406 b^4, Timoshenko and Goodier 1951).
STEEL_E, STEEL_NU, SIDE = 2.1e11, 0.3, 0.2
AREA, INERTIA, TORSION = SIDE ** 2, SIDE ** 4 / 12, 0.1406 * SIDE ** 4


def write_frame(directory, name, pts, els, held, loaded, centre, solver):
    with open("%s/%s.dat" % (directory, name), "w") as f:
        write_strakon_mesh(f, STATIC, solver, "Linear Nnode = 2", pts, els)
        f.write("materials\n1 E=%g Iy=%g Iz=%g G=%g J=%g A=%g\nend\n"
                % (STEEL_E, INERTIA, INERTIA, STEEL_E / (2 * (1 + STEEL_NU)), TORSION, AREA))
        write_strakon_held(f, held)
        f.write("nodal_point_loads\n" + "".join("%d 1 0 0 0 0 0\n" % n for n in loaded) + "end\n")
    z = {p[0]: p[3] for p in pts}
    columns = [e for e in els if z[e[1]] != z[e[2]]]
    beams = [e for e in els if z[e[1]] == z[e[2]]]
    with open("%s/ccx_%s.inp" % (directory, name), "w") as f:
        write_ccx_nodes(f, pts)
        for elset, members in (("COLUMNS", columns), ("BEAMS", beams)):
            write_ccx_elements(f, "B31", members, elset)
        f.write("*MATERIAL,NAME=M\n*ELASTIC\n%g,%g\n" % (STEEL_E, STEEL_NU))
        for elset, normal in (("COLUMNS", "1,0,0"), ("BEAMS", "0,0,1")):
            f.write("*BEAM SECTION,ELSET=%s,MATERIAL=M,SECTION=RECT\n%g,%g\n%s\n" % (elset, SIDE, SIDE, normal))
        f.write("*BOUNDARY\n" + "".join("%d,1,6\n" % n for n in sorted(held)))
        f.write("*NSET,NSET=CENTRE\n%d\n*STEP\n*STATIC\n*CLOAD\n" % centre)
        f.write("".join("%d,1,1.0\n" % n for n in loaded) + "*NODE PRINT,NSET=CENTRE\nU\n*END STEP\n")


def write_tetrahedra(directory, name, pts, els, held, centre, solver):
    with open("%s/%s.dat" % (directory, name), "w") as f:
        write_strakon_mesh(f, STATIC, solver, "Tetrahedra Nnode = 10", pts, els)
        f.write("materials\n1 E=1e6 nu=0.3\nend\n")
        write_strakon_held(f, held)
        f.write("nodal_point_loads\n%d 0 0 -1\nend\n" % centre)
    with open("%s/ccx_%s.inp" % (directory, name), "w") as f:
        write_ccx_nodes(f, pts)
        write_ccx_elements(f, "C3D10", els)
        f.write("*MATERIAL,NAME=M\n*ELASTIC\n1e6,0.3\n*SOLID SECTION,ELSET=EALL,MATERIAL=M\n*BOUNDARY\n")
        f.write("".join("%d,1,3\n" % n for n in sorted(held)))
        f.write("*NSET,NSET=CENTRE\n%d\n*STEP\n*STATIC\n*CLOAD\n%d,3,-1.0\n" % (centre, centre))
        f.write("*NODE PRINT,NSET=CENTRE\nU\n*END STEP\n")


def main():
    kind, size, directory, name = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    solver = sys.argv[5] if len(sys.argv) > 5 else ""
    if kind in ("frame", "tower"):
        pts, els, held, loaded, centre = frame(size, size, size) if kind == "frame" else frame(2, 2, 8 * size)
        write_frame(directory, name, pts, els, held, loaded, centre, solver)
        print(centre, 1)
        return
    if kind in ("tetplate", "tetblock"):
        pts, els, held, centre = (tetrahedra(size, size, 2, 1.0 / size) if kind == "tetplate"
                                  else tetrahedra(size, size, size, 1.0 / size))
        write_tetrahedra(directory, name, pts, els, held, centre, solver)
        print(centre, 3)
        return
    pts, els, held, centre = plate(size) if kind == "plate" else roof(2 * size)
    if kind == "modal":
        els = triangles(els)
    with open("%s/%s.dat" % (directory, name), "w") as f:
        write_strakon(f, kind, pts, els, held, centre, solver)
    with open("%s/ccx_%s.inp" % (directory, name), "w") as f:
        write_ccx(f, kind, pts, els, held, centre)
    print(centre, 3)


if __name__ == "__main__":
    main()
