// Three interlocked rings of gold, copper and silver over a blue floor.
#version 3.7;
global_settings { assumed_gamma 1.0 }

camera { location <0, 3.5, -6> look_at <0, 1, 0> angle 45 }
light_source { <-3, 8, -6> color rgb 1 }
light_source { <6, 6, -2> color rgb 0.4 }
background { color rgb <0.02, 0.02, 0.06> }

plane { y, 0
  pigment { color rgb <0.1, 0.2, 0.5> }
  finish { reflection 0.3 specular 0.2 }
}

#declare METAL = finish { metallic specular 0.8 roughness 0.02 reflection 0.5 diffuse 0.4 };
torus { 1, 0.18 rotate x * 90 translate <-1.1, 1.3, 0>
  pigment { color rgb <1, 0.75, 0.2> } finish { METAL } }
torus { 1, 0.18 rotate z * 90 translate <0, 1.3, 0>
  pigment { color rgb <0.9, 0.45, 0.25> } finish { METAL } }
torus { 1, 0.18 rotate x * 90 translate <1.1, 1.3, 0>
  pigment { color rgb 0.85 } finish { METAL } }
