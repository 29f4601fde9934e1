// Callers import the toast from here; the notice layer implements it.
export { toast } from './notices/toast';
