// Full-screen pass: the quad's corners go through the fixed transform, and
// its texture coordinates, in pixels, go on to the fragment stage as they are.
#version 110

void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
