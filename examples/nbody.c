// nbody.c: the Sun and the four giant planets, moved by their gravity in
// steps of 0.01 days. Positions are in astronomical units, velocities in
// units per year (the tables give them per day), masses in units where the
// Sun's is 4 pi^2. The momentum of the whole is first taken out by giving
// the Sun the opposite of the planets'; the energy, kinetic minus
// potential, is printed before and after the steps, and it must hardly
// change. A body is its index in the arrays.
//
//   orka clang:1 src:examples/nbody.c
//   gcc -std=c99 -ffp-contract=off examples/nbody.c -lm && ./a.out
#include <stdio.h>
#include <math.h>

#define BODIES 5

double x[BODIES] = {0, 4.84143144246472090e+00, 8.34336671824457987e+00, 1.28943695621391310e+01,
                    1.53796971148509165e+01};
double y[BODIES] = {0, -1.16032004402742839e+00, 4.12479856412430479e+00, -1.51111514016986312e+01,
                    -2.59193146099879641e+01};
double z[BODIES] = {0, -1.03622044471123109e-01, -4.03523417114321381e-01, -2.23307578892655734e-01,
                    1.79258772950371181e-01};
double vx[BODIES] = {0, 1.66007664274403694e-03, -2.76742510726862411e-03, 2.96460137564761618e-03,
                     2.68067772490389322e-03};
double vy[BODIES] = {0, 7.69901118419740425e-03, 4.99852801234917238e-03, 2.37847173959480950e-03,
                     1.62824170038242295e-03};
double vz[BODIES] = {0, -6.90460016972063023e-05, 2.30417297573763929e-05, -2.96589568540237556e-05,
                     -9.51592254519715870e-05};
double mass[BODIES] = {1, 9.54791938424326609e-04, 2.85885980666130812e-04, 4.36624404335156298e-05,
                       5.15138902046611451e-05};

// From the tables' units to those of the simulation, and the Sun's motion
// that makes the total momentum 0.
void start(void) {
  double pi = 3.141592653589793, daysPerYear = 365.24;
  double solarMass = 4 * pi * pi;
  double px = 0, py = 0, pz = 0;
  for (int i = 0; i < BODIES; i++) {
    vx[i] *= daysPerYear;
    vy[i] *= daysPerYear;
    vz[i] *= daysPerYear;
    mass[i] *= solarMass;
    px += vx[i] * mass[i];
    py += vy[i] * mass[i];
    pz += vz[i] * mass[i];
  }
  vx[0] = -px / solarMass;
  vy[0] = -py / solarMass;
  vz[0] = -pz / solarMass;
}

double energy(void) {
  double e = 0;
  for (int i = 0; i < BODIES; i++) {
    e += 0.5 * mass[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]);
    for (int j = i + 1; j < BODIES; j++) {
      double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
      e -= mass[i] * mass[j] / sqrt(dx * dx + dy * dy + dz * dz);
    }
  }
  return e;
}

// One step: every pair pulls on each other, then every body moves.
void advance(double dt) {
  for (int i = 0; i < BODIES; i++) {
    for (int j = i + 1; j < BODIES; j++) {
      double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
      double d2 = dx * dx + dy * dy + dz * dz;
      double mag = dt / (d2 * sqrt(d2));
      vx[i] -= dx * mass[j] * mag;
      vy[i] -= dy * mass[j] * mag;
      vz[i] -= dz * mass[j] * mag;
      vx[j] += dx * mass[i] * mag;
      vy[j] += dy * mass[i] * mag;
      vz[j] += dz * mass[i] * mag;
    }
  }
  for (int i = 0; i < BODIES; i++) {
    x[i] += dt * vx[i];
    y[i] += dt * vy[i];
    z[i] += dt * vz[i];
  }
}

// The number of steps; a file that includes this one may set another.
#ifndef NBODY_STEPS
#define NBODY_STEPS 1000
#endif

int main(void) {
  int steps = NBODY_STEPS;
  start();
  printf("%.9f\n", energy());
  for (int k = 0; k < steps; k++) advance(0.01);
  printf("%.9f\n", energy());
  return 0;
}
