#pragma once

namespace strakon {

class ImageWriter;

// Places the bars of one face (n groups of whole bars, diameters in mm) in
// rows of at most the width b, against the top face (top 1) or the bottom
// face, with the clear cover c and the separation s (raised to the largest
// diameter); with bothDirections the same bars also stand in side columns
// along the depth h. Gives the distance from the face to the centroid of the
// bars (c for a face without bars) and, with an image writer, draws them.
void PlaceFaceBars(int n, const int* diameters, const int* bars, double c, double s, double b, double h,
                   int bothDirections, int top, double* cover, ImageWriter* images);

}  // namespace strakon
