// A checkerboard with three spheres: a mirror, a red one and a green one.
#version 3.7;
global_settings { assumed_gamma 1.0 }

camera { location <0, 2.2, -5.5> look_at <0, 0.6, 0> angle 50 }
light_source { <-4, 8, -6> color rgb 1 }
light_source { <6, 5, -3> color rgb 0.35 shadowless }
sky_sphere { pigment { gradient y color_map { [0 color rgb <0.55, 0.7, 1>] [1 color rgb <0.1, 0.2, 0.6>] } } }

plane {
  y, 0
  pigment { checker color rgb 0.9 color rgb 0.08 scale 0.8 }
  finish { reflection 0.15 specular 0.3 }
}

sphere { <0, 1, 0.6>, 1
  pigment { color rgb 0.85 }
  finish { reflection 0.8 specular 0.9 roughness 0.01 }
}
sphere { <-1.9, 0.55, -0.6>, 0.55
  pigment { color rgb <0.85, 0.1, 0.08> }
  finish { specular 0.6 roughness 0.02 phong 0.4 }
}
sphere { <1.8, 0.45, -0.9>, 0.45
  pigment { color rgb <0.1, 0.7, 0.2> }
  finish { specular 0.6 roughness 0.02 }
}
