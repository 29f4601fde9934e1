// Work around each drawn frame that a feature needs (online play keeps the simulation exactly
// as drawing found it).
export const drawGuard = {
  before: (): void => {},
  after: (): void => {},
};
