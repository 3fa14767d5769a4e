// A glass sphere on a tiled floor in front of a striped wall.
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 10 }

camera { location <0, 1.8, -6> look_at <0, 0.8, 0> angle 45 }
light_source { <3, 7, -5> color rgb 1 }
light_source { <-5, 3, -4> color rgb 0.3 shadowless }

plane {
  y, 0
  pigment { checker color rgb <0.9, 0.85, 0.7> color rgb <0.55, 0.25, 0.15> scale 0.5 }
  finish { diffuse 0.8 }
}
plane {
  z, 3
  pigment { gradient x color_map { [0.5 color rgb <0.2, 0.35, 0.8>] [0.5 color rgb 0.95] } scale 0.6 }
}

sphere { <0, 1, 0>, 1
  pigment { color rgbf <0.97, 1, 0.98, 0.95> }
  finish { specular 0.9 roughness 0.002 reflection { 0.05, 0.4 fresnel } conserve_energy }
  interior { ior 1.5 }
}
sphere { <1.6, 0.3, -0.8>, 0.3
  pigment { color rgb <1, 0.75, 0.1> }
  finish { specular 0.5 }
}
