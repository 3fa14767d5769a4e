// A still life: a bowl with an apple and an orange, a cup and a pear on a wooden table.
#version 3.7;
global_settings { assumed_gamma 1.0 }

camera { location <0, 3, -6> look_at <0, 0.7, 0> angle 40 }
light_source { <-5, 9, -4> color rgb 1 area_light <1.5, 0, 0>, <0, 0, 1.5>, 3, 3 adaptive 1 jitter }
light_source { <5, 4, -6> color rgb 0.25 shadowless }
background { color rgb <0.12, 0.1, 0.09> }

// The table top.
box { <-4, -0.2, -3>, <4, 0, 3>
  pigment {
    wood turbulence 0.08 scale <0.15, 0.15, 1> rotate <0, 90, 5>
    color_map { [0 color rgb <0.55, 0.32, 0.15>] [1 color rgb <0.35, 0.18, 0.08>] }
  }
  finish { specular 0.2 roughness 0.05 }
}

// The bowl: a hemisphere shell.
difference {
  sphere { <0, 0.9, 0.4>, 1 }
  sphere { <0, 0.9, 0.4>, 0.93 }
  box { <-2, 0.9, -2>, <2, 3, 3> }
  pigment { color rgb <0.85, 0.88, 0.95> }
  finish { specular 0.6 roughness 0.01 reflection 0.08 }
}
sphere { <-0.3, 0.9, 0.3>, 0.38 pigment { color rgb <0.75, 0.08, 0.05> } finish { specular 0.4 } }
sphere { <0.35, 0.85, 0.55>, 0.36
  pigment { granite scale 0.05 color_map { [0 color rgb <1, 0.5, 0.05>] [1 color rgb <0.9, 0.4, 0>] } }
  normal { bumps 0.3 scale 0.02 }
}

// A cup.
difference {
  cylinder { <1.5, 0, -0.3>, <1.5, 0.8, -0.3>, 0.35 }
  cylinder { <1.5, 0.06, -0.3>, <1.5, 0.9, -0.3>, 0.31 }
  pigment { color rgb <0.2, 0.45, 0.75> }
  finish { specular 0.6 phong 0.3 }
}
torus { 0.17, 0.04 rotate x * 90 translate <1.87, 0.45, -0.3> pigment { color rgb <0.2, 0.45, 0.75> } }

// A pear.
union {
  sphere { <0, 0.3, 0>, 0.3 }
  sphere { <0, 0.62, 0>, 0.18 }
  cone { <0, 0.3, 0>, 0.27, <0, 0.62, 0>, 0.17 }
  cylinder { <0, 0.78, 0>, <0.03, 0.92, 0>, 0.02 pigment { color rgb <0.3, 0.2, 0.1> } }
  pigment { color rgb <0.65, 0.7, 0.15> }
  finish { specular 0.3 }
  translate <-1.9, 0, -0.7>
}
